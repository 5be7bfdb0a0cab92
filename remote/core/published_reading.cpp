/*
 * Judges from a summary and a given `now` how old and how current the readings are, without
 * reading a clock itself.
 */
#include "remote/core/published_reading.h"

namespace {

std::chrono::steady_clock::duration Since(std::int64_t steady_ns, std::chrono::steady_clock::time_point now)
{
    return now.time_since_epoch() - std::chrono::nanoseconds(steady_ns);
}

}  // namespace

bool Is_Fresh(const Publisher_Summary& summary, std::chrono::steady_clock::time_point now)
{
    // The sequence is tested because a time of 0 is only the default: soon after the steady
    // clock's start it would pass as recent.
    return summary.port_open && summary.latest.sequence != 0 && Since(summary.latest_steady_ns, now) < Fresh_For;
}

bool Is_Meter_Heard(const Publisher_Summary& summary, std::chrono::steady_clock::time_point now)
{
    return summary.port_open && summary.heard_steady_ns != 0 && Since(summary.heard_steady_ns, now) < Fresh_For;
}

std::optional<double> Reading_Age_Seconds(const Publisher_Summary& summary, std::chrono::steady_clock::time_point now)
{
    if (summary.latest.sequence == 0)
        return std::nullopt;
    return std::chrono::duration<double>(Since(summary.latest_steady_ns, now)).count();
}
