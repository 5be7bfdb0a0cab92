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
        // The nearest millisecond; a round-up to 1000 carries into the
        // second before the calendar fields are taken, so 23:59:59.9996
        // becomes the next day's midnight rather than an impossible :60.
        time_t seconds = now.tv_sec;
        long milliseconds = (now.tv_nsec + 500000L) / 1000000L;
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
};

}  // namespace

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

int Days_In_Month(std::int64_t year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return days[month - 1];
}

std::int64_t Civil_Ms(const Local_Time& t)
{
    return Days_From_Civil(t.year, t.month, t.day) * Ms_Per_Day + t.hour * Ms_Per_Hour + t.minute * Ms_Per_Minute +
        t.second * Ms_Per_Second + t.millisecond;
}

Local_Time Civil_Of_Ms(std::int64_t ms)
{
    // The inverse of Days_From_Civil, by the same 400-year eras, March-based.
    const std::int64_t days = Floor_Div(ms, Ms_Per_Day);
    std::int64_t of_day = ms - days * Ms_Per_Day;
    const std::int64_t z = days + 719468;
    const std::int64_t era = Floor_Div(z, 146097);
    const std::int64_t day_of_era = z - era * 146097;  // 0..146096
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;  // 0..399
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;  // March = 0
    Local_Time t;
    t.day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    t.month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    t.year = static_cast<int>(year_of_era + era * 400 + (t.month <= 2 ? 1 : 0));
    t.hour = static_cast<int>(of_day / Ms_Per_Hour);
    of_day %= Ms_Per_Hour;
    t.minute = static_cast<int>(of_day / Ms_Per_Minute);
    of_day %= Ms_Per_Minute;
    t.second = static_cast<int>(of_day / Ms_Per_Second);
    t.millisecond = static_cast<int>(of_day % Ms_Per_Second);
    return t;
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
    return static_cast<double>(days) + static_cast<double>(milliseconds_of_day) / static_cast<double>(Ms_Per_Day);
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
