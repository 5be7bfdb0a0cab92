#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Tick {
    double position;  // time_ms for time ticks, the value for value ticks
    std::string label;
};

// Ticks inside [t0, t1] at a round civil step (1 ms ... 500 ms, 1 s ... 30 s,
// 1 min ... 30 min, 1 h ... 12 h, 1, 2, 7 days, 1, 3, 6 months, years), at
// most max_ticks of them, labelled for that step: "09:05:07.25", "09:05:07",
// "09:05", "14-12 09:00", "14-12", "1-12-25", "2025". Locale-free. The step
// depends on the span's width only, so a view moving along keeps it.
std::vector<Tick> Time_Ticks(std::int64_t t0_ms, std::int64_t t1_ms, int max_ticks);

// Ticks inside [lo, hi] at a 1-2-5 step, at most max_ticks of them, with just
// the decimals the step needs ("0.25", "-3", "1500"). Locale-free.
std::vector<Tick> Value_Ticks(double lo, double hi, int max_ticks);
