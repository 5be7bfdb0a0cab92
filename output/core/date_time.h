#pragma once

#include <cstdint>
#include <string>

// The calendar, in two counts of the same proleptic Gregorian days:
// - a Date_Time: days since 30 December 1899 00:00, the time of day as the
//   fraction (the data file's interval and the window's clock);
// - naive civil time as milliseconds since 1970-01-01 00:00: no zone, no
//   DST, so every day has 86,400,000 ms and the arithmetic is plain
//   integers (the data line's times, the trend plot's axis).
using Date_Time = double;

constexpr std::int64_t Ms_Per_Second = 1000;
constexpr std::int64_t Ms_Per_Minute = 60 * Ms_Per_Second;
constexpr std::int64_t Ms_Per_Hour = 60 * Ms_Per_Minute;
constexpr std::int64_t Ms_Per_Day = 24 * Ms_Per_Hour;

struct Local_Time {
    int year = 1899;
    int month = 12;  // 1..12
    int day = 30;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int utc_offset_seconds = 0;  // east of UTC; only timestamps that name their zone use it
};

// The local wall clock behind a seam, so tests can choose the time.
class Wall_Clock {
public:
    virtual ~Wall_Clock() = default;
    virtual Local_Time Now() const = 0;
};

// The real local clock, to the millisecond.
const Wall_Clock& System_Clock();

Date_Time To_Date_Time(const Local_Time& t);

// Days from 1970-01-01 to the given proleptic Gregorian date.
std::int64_t Days_From_Civil(std::int64_t year, int month, int day);

int Days_In_Month(std::int64_t year, int month);

std::int64_t Civil_Ms(const Local_Time& t);
Local_Time Civil_Of_Ms(std::int64_t ms);

// Floor division, for times before 1970 too.
constexpr std::int64_t Floor_Div(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// "14-12-25 09:05:07"; the date alone ("1-1-26") in the first second after midnight.
std::string Format_Record_Date_Time(const Local_Time& t);
