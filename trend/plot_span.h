#pragma once

#include <cstdint>

// What the plot shows: a span of time (ms, as the data lines carry it, less
// the hours the clock skipped when it moved forward: Clock_Steps) across and
// a span of values up. Zooming, panning and fitting are plain arithmetic on
// it, apart from any widget.
struct Plot_Span {
    std::int64_t t0 = 0;
    std::int64_t t1 = 1000;
    double v0 = 0;
    double v1 = 1;
};

// The narrowest time span shown: a few pixels a millisecond is as far as
// whole-millisecond times can be told apart.
constexpr std::int64_t Min_Time_Span_Ms = 10;
// The widest: a century is more than any file of readings holds, and zooming
// out further would only run the axis back into ages no clock recorded.
constexpr std::int64_t Max_Time_Span_Ms = std::int64_t{100} * 366 * 24 * 3'600'000;

// Scales the span by `factor` (< 1 zooms in) around the time `at_t` and the
// value `at_v`, which stay where they are on the screen. A factor of 1 leaves
// that axis alone.
Plot_Span Zoom_Time(const Plot_Span& span, double factor, double at_t);
Plot_Span Zoom_Values(const Plot_Span& span, double factor, double at_v);

// Moves the span by a fraction of its own width and height (positive: later
// times, higher values).
Plot_Span Pan(const Plot_Span& span, double time_fraction, double value_fraction);

// The span showing data from `first` to `last` (times) and `lo` to `hi`
// (values): the times edge to edge, the values with a twentieth of their
// range spare above and below so that the trace clears the frame. A single
// time or a single value gets a span around it.
Plot_Span Fitted_Span(std::int64_t first, std::int64_t last, double lo, double hi);

// The span with its time extent moved so that it ends at `last`, width kept.
Plot_Span Ending_At(const Plot_Span& span, std::int64_t last);
