#include "output/core/date_time.h"

#include "app/core/padded_digits.h"

#include <cstdint>
#include <ctime>

namespace {

class Local_System_Clock final : public Wall_Clock {
public:
    Local_Time Now() const override
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return Local_Time_At(now);
    }
};

}  // namespace

Local_Time Local_Time_At(const timespec& moment)
{
    // The nearest millisecond; a round-up to 1000 carries into the
    // second before the calendar fields are taken, so 23:59:59.9996
    // becomes the next day's midnight rather than an impossible :60.
    time_t seconds = moment.tv_sec;
    long milliseconds = (moment.tv_nsec + 500000L) / 1000000L;
    if (milliseconds >= 1000) {
        milliseconds -= 1000;
        ++seconds;
    }
    tm fields{};
    localtime_r(&seconds, &fields);
    Local_Time t;
    t.year = fields.tm_year + 1900;
    t.month = fields.tm_mon + 1;
    t.day = fields.tm_mday;
    t.hour = fields.tm_hour;
    t.minute = fields.tm_min;
    // A leap second shows as :60 in some zone files; the date-time value
    // and the record have no room for it.
    t.second = fields.tm_sec > 59 ? 59 : fields.tm_sec;
    t.millisecond = static_cast<int>(milliseconds);
    t.utc_offset_seconds = static_cast<int>(fields.tm_gmtoff);
    return t;
}

// Counting whole 400-year eras keeps it exact for any year, leap centuries
// included, with no floating point and no time-zone lookup.
std::int64_t Days_From_Civil(std::int64_t year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t year_of_era = year - era * 400;                                                      // 0..399
    const int shifted_month = month > 2 ? month - 3 : month + 9;                                            // March = 0
    const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;                               // 0..365
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;  // 0..146096
    return era * 146097 + day_of_era - 719468;
}

const Wall_Clock& System_Clock()
{
    static const Local_System_Clock clock;
    return clock;
}

Date_Time To_Date_Time(const Local_Time& t)
{
    static const std::int64_t origin = Days_From_Civil(1899, 12, 30);
    const std::int64_t days = Days_From_Civil(t.year, t.month, t.day) - origin;
    const std::int64_t milliseconds_of_day =
        ((static_cast<std::int64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
    // Whole days plus the time of day as a fraction, both exact before the one
    // rounding of the sum, so equal clock readings give equal values.
    return static_cast<double>(days) + static_cast<double>(milliseconds_of_day) / Milliseconds_Per_Day;
}

std::string Format_Record_Date_Time(const Local_Time& t)
{
    // Built by hand: strftime and streams would follow the user's locale.
    std::string text = std::to_string(t.day);
    text += '-';
    text += std::to_string(t.month);
    Append_Fields(text, {{'-', (t.year % 100 + 100) % 100, 2}});
    if (t.hour != 0 || t.minute != 0 || t.second != 0)
        Append_Fields(text, {{' ', t.hour, 2}, {':', t.minute, 2}, {':', t.second, 2}});
    return text;
}
