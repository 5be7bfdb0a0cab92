/*
 * Converts between a calendar date with its time of day and a count of milliseconds, in integers
 * only. Floor division puts a moment before 1970 on the right day, with a time of day that is
 * never negative.
 */
#include "trend/core/civil_time.h"

int Days_In_Month(std::int64_t year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    // The month must be 1 to 12, as it indexes the table.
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
    // For -1 ms the day is -1 and this is 86399999, the last millisecond of 31 December 1969.
    std::int64_t of_day = ms - days * Ms_Per_Day;
    const std::int64_t z = days + 719468;
    const std::int64_t era = Floor_Div(z, 146097);
    const std::int64_t day_of_era = z - era * 146097;  // 0..146096
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;  // 0..399
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // For day 0, day_of_era is 135080, year_of_era 369 and day_of_year 306, so this is 10:
    // January, counted with year 1969 until the 1 is added below.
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
