/*
 * Measures how quickly the window shows its data, when an environment variable asks for it.
 * Start_Bench_Probe listens to the plot's Painted signal and acts once, on the first paint that
 * has points: it prints the start-up time and the memory figures, then leaves the repaint series
 * and the exit to a timer. Each series sets a span, repaints synchronously and waits for the X
 * server, so that one time covers one picture.
 */
#include "trend/bench_probe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "trend/plot_widget.h"
#include "trend/trend_window.h"

namespace {

// Milliseconds since the kernel started this process, from /proc (to its
// clock tick, 10 ms).
double Ms_Since_Process_Start()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22 (starttime) counts from after the command name's closing parenthesis.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long start_ticks = 0;
    // Counting starts at 3 because the text now begins with the field after the name, which is the
    // second.
    for (int n = 3; n <= 22 && fields >> field; ++n)
        if (n == 22)
            start_ticks = std::stoull(field);
    std::ifstream uptime_file("/proc/uptime");
    double uptime = 0;
    uptime_file >> uptime;
    // Both times count from boot, one in ticks and one in seconds: with 100 ticks a second, a
    // start at 50000 and an uptime of 500.25 give 250 ms.
    return (uptime - static_cast<double>(start_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK))) * 1000.0;
}

long Resident_KiB()
{
    std::ifstream status("/proc/self/status");
    // stol skips the blanks before the number and stops at the unit after it; -1 means the line
    // was not found.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

struct Timing {
    double median;
    double worst;
};

// Sorts its own copy, so the caller's order stays. There must be at least one time; of an even
// number the upper middle one is the median, the 16th of 30.
Timing Summary(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// Repaints the plot synchronously `count` times over spans from `next`,
// timing the paint itself and the paint with its trip to the X server.
void Time_Repaints(Plot_Widget& plot, const char* what, int count, const std::function<Plot_Span(int)>& next)
{
    std::vector<double> paint;
    std::vector<double> whole;
    for (int n = 0; n < count; ++n) {
        // Set before the clock starts, so that only the repaint and the sync are timed.
        plot.Set_Span(next(n));
        QElapsedTimer clock;
        clock.start();
        plot.repaint();
        QApplication::sync();
        whole.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        paint.push_back(plot.Last_Paint_Ms());
    }
    const Timing p = Summary(paint);
    const Timing w = Summary(whole);
    std::fprintf(stderr,
                 "bench repaint %-22s paint median %.2f ms worst %.2f ms; with flush median %.2f ms worst %.2f ms\n",
                 what, p.median, p.worst, w.median, w.worst);
}

void Run_Repaints(Trend_Window& window)
{
    Plot_Widget& plot = *window.Plot();
    plot.Fit_All();
    // The first picture's pixels may still be on their way to the X server:
    // waiting for them here keeps them out of the first repaint's time.
    plot.repaint();
    QApplication::sync();
    const Plot_Span all = plot.Span();
    const double width = static_cast<double>(all.t1 - all.t0);
    std::fprintf(stderr, "bench plot area %d x %d pixels\n", plot.width(), plot.height());
    for (const double share : {1.0, 0.1, 0.01, 1e-3, 1e-4, 1e-5}) {
        const std::string what = "zoom 1/" + std::to_string(std::lround(1 / share));
        Time_Repaints(plot, what.c_str(), 30, [&](int n) {
            Plot_Span span = all;
            // Each repaint somewhere else in the file, so nothing is reused.
            const double start = all.t0 + (width - width * share) * ((n * 37) % 100) / 100.0;
            // 37 and 100 share no factor, so the 30 starts differ: 0, 37, 74, 11 hundredths of the
            // room left beside the span. That room is the width less the span's own, which keeps
            // the span inside the data; at full width it is 0 and each start is the same.
            span.t0 = static_cast<std::int64_t>(start);
            // In a short file the deepest zooms may all end up at this minimum.
            span.t1 = span.t0 + std::max<std::int64_t>(static_cast<std::int64_t>(width * share), Min_Time_Span_Ms);
            return span;
        });
    }
    Plot_Span tenth = all;
    tenth.t1 = tenth.t0 + static_cast<std::int64_t>(width / 10);
    // Each step pans from the same first tenth, so rounding does not add up over the 100 steps.
    Time_Repaints(plot, "pan at 1/10", 100, [&](int n) { return Pan(tenth, n * 0.01, 0); });
}

}  // namespace

bool Start_Bench_Probe(Trend_Window& window)
{
    const QByteArray mode = qgetenv("OSCAREL_TREND_BENCH");
    if (mode.isEmpty())
        return false;
    // Shared with the handler, which outlives this function. It is set before the measuring,
    // because the repaints measured later may emit Painted again.
    auto done = std::make_shared<bool>(false);
    QObject::connect(window.Plot(), &Plot_Widget::Painted, &window, [&window, mode, done] {
        // Paints before the files are read have no points; skipping them also keeps the division
        // by Points() below from dividing by zero.
        if (*done || window.Points() == 0)
            return;
        *done = true;
        const double picture_ms = Ms_Since_Process_Start();
        std::fprintf(stderr, "bench first picture %.0f ms after the process started (paint %.2f ms)\n", picture_ms,
                     window.Plot()->Last_Paint_Ms());
        const long resident = Resident_KiB();
        std::fprintf(stderr, "bench resident %ld KiB with %zu points; points take %zu bytes, %.1f bytes a point\n",
                     resident, window.Points(), window.Point_Memory(),
                     static_cast<double>(window.Point_Memory()) / static_cast<double>(window.Points()));
        // A zero timer fires from the event loop, where a repaint cannot nest in the current paint
        // and exit() has a running loop to end.
        QTimer::singleShot(0, &window, [&window, mode] {
            if (mode == "repaint")
                Run_Repaints(window);
            std::fflush(stderr);
            QApplication::exit(0);
        });
    });
    return true;
}
