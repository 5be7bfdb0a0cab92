// Figures for the trend viewer's data core: reading a million-line data file
// into a series, its memory per point, and the cost of an envelope and of
// statistics with ten million points. Prints figures; asserts nothing.
//
//   trend_core_bench [LINES [read]]   (default 1000000; "read": the file only)

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "app/core/padded_digits.h"
#include "output/core/date_time.h"
#include "trend/core/followed_file.h"
#include "trend/core/series.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms_Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of this process: on a machine shared with other work, the wall
// clock says more about the others than about the code.
double Cpu_Ms()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Lines one second apart from 14-12-25 00:00:01, readings wandering about
// 0.12346 V on range 3, as the meter program writes them.
std::string Write_Data_File(std::size_t lines)
{
    std::string path = "/tmp/oscarel-trend-bench-" + std::to_string(::getpid()) + ".txt";
    std::ofstream file(path, std::ios::binary);
    std::mt19937 random(1);
    Local_Time start;
    start.year = 2025;
    start.month = 12;
    start.day = 14;
    const std::int64_t t0 = Civil_Ms(start);
    std::string text;
    for (std::size_t i = 1; i <= lines; ++i) {
        const long volts = 12000 + static_cast<long>(random() % 700);  // in 10 µV
        const long dbm = 520 + static_cast<long>(random() % 100);      // in 0.01 dB, negative
        text += "0.";
        Append_Padded(text, volts, 5);
        text += ",-18.";
        Append_Padded(text, static_cast<long>(random() % 100), 2);
        text += ",-";
        Append_Padded(text, dbm / 100, 1);
        text += '.';
        Append_Padded(text, dbm % 100, 2);
        text += ",-";
        Append_Padded(text, dbm / 100, 1);
        text += '.';
        Append_Padded(text, dbm % 100, 2);
        text += ',';
        Append_Padded(text, 19000 + static_cast<long>(random() % 1500), 1);
        text += ",3,";
        const Local_Time t = Civil_Of_Ms(t0 + static_cast<std::int64_t>(i) * 1000);
        text += Format_Record_Date_Time(t);
        text += '\n';
        if (text.size() > (1 << 20)) {
            file << text;
            text.clear();
        }
    }
    file << text;
    return path;
}

long Peak_Resident_KiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t lines = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1'000'000;
    const std::string path = Write_Data_File(lines);
    std::ifstream sized(path, std::ios::binary | std::ios::ate);
    const double megabytes = static_cast<double>(sized.tellg()) / 1e6;
    const long resident_before = Peak_Resident_KiB();

    // Three starts, each as the viewer's own: a fresh reader and series (the
    // file itself stays in the page cache).
    std::size_t points = 0, bytes = 0;
    std::printf("file: %zu lines, %.1f MB\n", lines, megabytes);
    for (int round = 1; round <= 3; ++round) {
        const auto start = Clock::now();
        const double start_cpu = Cpu_Ms();
        Followed_File file(path);
        Series series;
        file.Poll_Into(series, Quantity::Volts);
        const double read = Ms_Since(start), read_cpu = Cpu_Ms() - start_cpu;
        std::vector<Series::Column> columns;
        series.Envelope(series.Run_At(0), *series.First_Time(), *series.Last_Time() + 1, 1920, columns);
        std::printf("start %d: read into a series %.1f ms wall, %.1f ms CPU (%.0f ns a line); "
                    "with the first envelope of 1920 columns %.1f ms wall, %.1f ms CPU\n",
                    round, read, read_cpu, read_cpu * 1e6 / static_cast<double>(lines), Ms_Since(start),
                    Cpu_Ms() - start_cpu);
        points = series.Size();
        bytes = series.Memory_Bytes();
    }
    std::printf("series: %zu points, %.2f bytes a point\n", points, static_cast<double>(bytes) / points);
    std::printf("peak resident of this process: %ld KiB (before reading: %ld KiB)\n", Peak_Resident_KiB(),
                resident_before);
    std::remove(path.c_str());
    if (argc > 2 && std::string(argv[2]) == "read")
        return 0;

    // Ten million points, then repaints at every zoom.
    Series big;
    Data_Line line;
    std::mt19937_64 random(5);
    std::normal_distribution<double> noise(0.12346, 0.001);
    const std::int64_t big_points = 10'000'000;
    for (std::int64_t i = 0; i < big_points; ++i) {
        line.time_ms = i * 1000;
        line.volts = noise(random);
        big.Append(line, Quantity::Volts);
    }
    std::vector<Series::Column> columns;
    big.Envelope(big.Run_At(0), 0, 1, 1, columns);  // builds the summaries once
    std::printf("10M points: %.2f bytes a point\n", static_cast<double>(big.Memory_Bytes()) / big_points);
    for (const std::int64_t span : {big_points * 1000, big_points * 100, std::int64_t{86'400'000},
                                    std::int64_t{3'600'000}, std::int64_t{60'000}}) {
        const int repeats = 200;
        const double start = Cpu_Ms();
        for (int r = 0; r < repeats; ++r) {
            const std::int64_t t0 = (big_points * 1000 - span) / repeats * r;
            big.Envelope(big.Run_At(0), t0, t0 + span, 1920, columns);
        }
        std::printf("envelope of 1920 columns over %lld s: %.3f ms CPU\n", static_cast<long long>(span / 1000),
                    (Cpu_Ms() - start) / repeats);
    }
    const double start = Cpu_Ms();
    const Series::Statistics stats = big.Stats(0, big_points * 1000);
    std::printf("statistics of all 10M points: %.3f ms (n %zu, mean %.6f, sd %.6f)\n", Cpu_Ms() - start, stats.points,
                stats.mean, stats.stddev);
    return 0;
}
