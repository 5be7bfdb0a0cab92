/*
 * Computes a new plot span from an old one or from the limits of the data, leaving its input
 * untouched. Zooming and panning take times through doubles and bring them back with Clamped_Time,
 * then add a whole width to the rounded start to get the end. Fitting and Ending_At work on whole
 * times directly, without that clamp.
 */
#include "trend/plot_span.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Times stay far inside the 64-bit range so that differences never overflow.
constexpr double Time_Limit = 1e17;

std::int64_t Clamped_Time(double t)
{
    return static_cast<std::int64_t>(std::llround(std::clamp(t, -Time_Limit, Time_Limit)));
}

}  // namespace

Plot_Span Zoom_Time(const Plot_Span& span, double factor, double at_t)
{
    Plot_Span zoomed = span;
    const double width = static_cast<double>(span.t1 - span.t0);
    const double new_width =
        std::clamp(width * factor, static_cast<double>(Min_Time_Span_Ms), static_cast<double>(Max_Time_Span_Ms));
    // The anchor's share of the width is kept: 0 to 1000 at 250 with factor 0.5 has share 0.25,
    // giving 125 to 625. An empty span counts its anchor as the middle.
    const double left_share = width > 0 ? (at_t - static_cast<double>(span.t0)) / width : 0.5;
    zoomed.t0 = Clamped_Time(at_t - left_share * new_width);
    zoomed.t1 = zoomed.t0 + Clamped_Time(new_width);
    return zoomed;
}

Plot_Span Zoom_Values(const Plot_Span& span, double factor, double at_v)
{
    Plot_Span zoomed = span;
    const double height = span.v1 - span.v0;
    const double low_share = height > 0 ? (at_v - span.v0) / height : 0.5;
    // Below this the values' own rounding shows as steps.
    const double smallest = std::max(std::abs(at_v), 1e-300) * 1e-12;
    // The quarter of the largest double keeps the new height finite however far the user zooms
    // out.
    const double new_height = std::clamp(height * factor, smallest, std::numeric_limits<double>::max() / 4);
    zoomed.v0 = at_v - low_share * new_height;
    zoomed.v1 = zoomed.v0 + new_height;
    return zoomed;
}

Plot_Span Pan(const Plot_Span& span, double time_fraction, double value_fraction)
{
    Plot_Span moved = span;
    const std::int64_t shift = Clamped_Time(static_cast<double>(span.t1 - span.t0) * time_fraction);
    moved.t0 = Clamped_Time(static_cast<double>(span.t0) + static_cast<double>(shift));
    // Adding the old whole width, not a second rounded shift, keeps repeated pans from stretching
    // the span.
    moved.t1 = moved.t0 + (span.t1 - span.t0);
    const double rise = (span.v1 - span.v0) * value_fraction;
    moved.v0 += rise;
    moved.v1 += rise;
    return moved;
}

Plot_Span Fitted_Span(std::int64_t first, std::int64_t last, double lo, double hi)
{
    Plot_Span span;
    if (last - first >= Min_Time_Span_Ms) {
        span.t0 = first;
        span.t1 = last;
    } else {
        // One moment: a minute around it.
        span.t0 = first - 30'000;
        span.t1 = last + 30'000;
    }
    // Written as a negation so that NaN limits land here too. A single value of 50 gives 45 to 55,
    // and 0 gives -1 to 1.
    if (!(hi > lo)) {
        const double half = lo != 0 && std::isfinite(lo) ? std::abs(lo) * 0.1 : 1.0;
        const double centre = std::isfinite(lo) ? lo : 0.0;
        span.v0 = centre - half;
        span.v1 = centre + half;
        return span;
    }
    // Halved before the difference: the range of all doubles would overflow.
    const double spare = hi / 20 - lo / 20;
    // Values 0 to 100 have 5 to spare and show as -5 to 105. The limits below stop an extreme
    // value from becoming infinite.
    constexpr double largest = std::numeric_limits<double>::max();
    span.v0 = std::max(lo - spare, -largest);
    span.v1 = std::min(hi + spare, largest);
    return span;
}

Plot_Span Ending_At(const Plot_Span& span, std::int64_t last)
{
    Plot_Span moved = span;
    moved.t1 = last;
    moved.t0 = last - (span.t1 - span.t0);
    return moved;
}
