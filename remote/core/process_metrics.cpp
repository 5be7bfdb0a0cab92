/*
 * Writes the process's own figures as Prometheus text, read afresh at each call. Stat_Fields
 * splits the kernel's status line, from which Process_Metrics works out processor time, start time
 * and memory; the descriptor count and limit come from elsewhere. A source that cannot be read
 * does not stop the page: without the status line its four series are left out and the rest still
 * given.
 */
#include "remote/core/process_metrics.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "app/core/number_text.h"

namespace {

// Adds one series with a single sample and no labels: the HELP line, the TYPE line, then name and
// value.
void Add(std::string& page, const char* name, const char* type, const char* help, const std::string& value)
{
    page +=
        std::string("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n' + name + ' ' + value + '\n';
}

double Seconds_Of(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The fields of /proc/self/stat after the command name, which may hold
// blanks and parentheses of its own: field 3 (state) is the first.
std::vector<std::string> Stat_Fields()
{
    std::ifstream file("/proc/self/stat");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The search is from the end because the name may hold a parenthesis: "42 (a) b) S 1" gives
    // the fields "S" and "1".
    const std::size_t name_end = text.rfind(')');
    std::vector<std::string> fields;
    if (name_end == std::string::npos)
        return fields;
    std::istringstream rest(text.substr(name_end + 1));
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

int Open_Descriptors()
{
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return 0;
    int count = 0;
    // Skips "." and "..". The directory opened for this count is listed too, hence the one taken
    // off at the end.
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    closedir(folder);
    return count - 1;  // the folder's own descriptor
}

}  // namespace

std::string Process_Metrics()
{
    std::string page;
    const std::vector<std::string> fields = Stat_Fields();
    // Fields 14 and 15 (utime, stime) and 22 (starttime) in clock ticks, 23
    // (vsize) in bytes, 24 (rss) in pages; fields[0] is field 3.
    if (fields.size() >= 22) {
        // The index is the field's number less 3, so field 24 is fields[21] and 22 entries are
        // needed. With 100 ticks a second, 1234 user and 266 system ticks make 15 seconds.
        const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
        const double cpu =
            (static_cast<double>(std::stoull(fields[11])) + static_cast<double>(std::stoull(fields[12]))) / ticks;
        const double started_since_boot = static_cast<double>(std::stoull(fields[19])) / ticks;
        // The wall clock less the process's age: at 5000 s after boot, a process started at 4000 s
        // is 1000 s old. Setting the wall clock moves the result, as it is worked out anew each
        // time.
        const double started = Seconds_Of(CLOCK_REALTIME) - (Seconds_Of(CLOCK_BOOTTIME) - started_since_boot);
        const double page_size = static_cast<double>(sysconf(_SC_PAGESIZE));
        Add(page, "process_cpu_seconds_total", "counter", "Total user and system CPU time spent in seconds.",
            Format_Fixed(cpu, 2));
        Add(page, "process_start_time_seconds", "gauge", "Start time of the process since unix epoch in seconds.",
            Format_Fixed(started, 2));
        Add(page, "process_virtual_memory_bytes", "gauge", "Virtual memory size in bytes.", fields[20]);
        // The kernel counts this one in pages: 2560 pages of 4096 bytes are 10485760 bytes. The
        // virtual size above is in bytes already and passes as text.
        Add(page, "process_resident_memory_bytes", "gauge", "Resident memory size in bytes.",
            Format_Fixed(static_cast<double>(std::stoull(fields[21])) * page_size, 0));
    }
    Add(page, "process_open_fds", "gauge", "Number of open file descriptors.", Format_Integer(Open_Descriptors()));
    rlimit limit{};
    // This is the soft limit, the one in force. Without a limit there is no number to give, so the
    // series is left out.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        Add(page, "process_max_fds", "gauge", "Maximum number of open file descriptors.",
            std::to_string(limit.rlim_cur));
    return page;
}
