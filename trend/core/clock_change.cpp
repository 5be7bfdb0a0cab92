#include "trend/core/clock_change.h"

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
    return to_ms - from_ms >= forward ? forward : 0;
}
