/*
 * Finds where the local clock jumped forward and converts between clock time and a plot time that
 * leaves the skipped spans out. A jump shows as growth of the zone's offset between two civil
 * times. The steps are stored in clock time, sorted, and each conversion walks them from the
 * earliest, adding up what was skipped; the early exits from those walks rely on that order.
 */
#include "trend/core/clock_change.h"

#include <algorithm>
#include <ctime>
#include <optional>

#include "output/core/date_time.h"

namespace {

// The zone's offset from UTC at a civil time the clock showed, in ms.
std::optional<std::int64_t> Zone_Offset_Ms(std::int64_t civil_ms)
{
    const Local_Time t = Civil_Of_Ms(civil_ms);
    std::tm fields{};
    fields.tm_year = t.year - 1900;
    fields.tm_mon = t.month - 1;
    fields.tm_mday = t.day;
    fields.tm_hour = t.hour;
    fields.tm_min = t.minute;
    fields.tm_sec = t.second;
    fields.tm_isdst = -1;  // as the zone's rules have it then
    const std::time_t utc = std::mktime(&fields);
    if (utc == static_cast<std::time_t>(-1))
        return std::nullopt;
    // Both sides are whole seconds, so the milliseconds can't leak into the offset. One hour east
    // of UTC, 7,200,250 becomes 7,200,000, less 3,600,000 of UTC, giving 3,600,000.
    return Floor_Div(civil_ms, Ms_Per_Second) * Ms_Per_Second - static_cast<std::int64_t>(utc) * Ms_Per_Second;
}

}  // namespace

std::int64_t Clock_Forward_Between(std::int64_t from_ms, std::int64_t to_ms)
{
    if (to_ms - from_ms < Least_Clock_Change_Ms)
        return 0;
    const auto before = Zone_Offset_Ms(from_ms);
    const auto after = Zone_Offset_Ms(to_ms);
    if (!before || !after || *after <= *before)
        return 0;
    const std::int64_t forward = *after - *before;
    // From 01:59:58 to 03:00:03 is 3,605,000 ms, enough to hold a growth of 3,600,000, which is
    // returned. A five-hour pause across the same change also gives just that hour.
    return to_ms - from_ms >= forward ? forward : 0;
}

void Clock_Steps::Add(std::int64_t to_ms, std::int64_t forward_ms)
{
    auto at = std::lower_bound(steps_.begin(), steps_.end(), to_ms,
                               [](const Step& step, std::int64_t t) { return step.to_ms < t; });
    // The first step recorded for a time wins, even if the new one has another length.
    if (at != steps_.end() && at->to_ms == to_ms)
        return;
    steps_.insert(at, Step{to_ms, forward_ms});
}

std::int64_t Clock_Steps::Elapsed_Of(std::int64_t clock_ms) const
{
    std::int64_t skipped = 0;
    for (const Step& step : steps_) {
        // A step counts from `to_ms` itself: with one from 02:00 to 03:00, clock 10,800,000 gives
        // 7,200,000, while 7,199,999 stays as it is.
        if (step.to_ms > clock_ms)
            break;
        skipped += step.forward_ms;
    }
    return clock_ms - skipped;
}

std::int64_t Clock_Steps::Clock_Of(std::int64_t elapsed_ms) const
{
    std::int64_t skipped = 0;
    for (const Step& step : steps_) {
        // Taking off the earlier skips and this step's own puts it on the plot's time: 10,800,000
        // less 3,600,000 is 7,200,000, and from there on the hour is added back.
        if (step.to_ms - skipped - step.forward_ms > elapsed_ms)
            break;
        skipped += step.forward_ms;
    }
    return elapsed_ms + skipped;
}

double Clock_Steps::Clock_Of(double elapsed_ms) const
{
    std::int64_t skipped = 0;
    for (const Step& step : steps_) {
        if (static_cast<double>(step.to_ms - skipped - step.forward_ms) > elapsed_ms)
            break;
        skipped += step.forward_ms;
    }
    return elapsed_ms + static_cast<double>(skipped);
}

std::vector<Clock_Steps::Piece> Clock_Steps::Pieces(std::int64_t elapsed_t0, std::int64_t elapsed_t1) const
{
    std::vector<Piece> pieces;
    std::int64_t skipped = 0;
    std::int64_t from = elapsed_t0;
    for (const Step& step : steps_) {
        const std::int64_t at = step.to_ms - skipped - step.forward_ms;  // the step on the plot's time
        if (at >= elapsed_t1)
            break;
        if (at > from) {
            // The clock never showed the time the step begins at: this piece ends a ms short of it.
            pieces.push_back({from + skipped, at + skipped - 1});
            from = at;
        }
        // Also counted for steps at or before the start, which cut nothing but still shift the
        // clock. With that same step, 7,000,000 to 8,000,000 gives 7,000,000 to 7,199,999 and
        // 10,800,000 to 11,600,000.
        skipped += step.forward_ms;
    }
    pieces.push_back({from + skipped, elapsed_t1 + skipped});
    return pieces;
}
