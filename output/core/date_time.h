#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// Days since 30 December 1899 00:00, the time of day as the fraction.
using Date_Time = double;

inline constexpr double Milliseconds_Per_Day = 86400000.0;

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

// The local time of a moment of the real-time clock, to the nearest millisecond.
Local_Time Local_Time_At(const timespec& moment);

Date_Time To_Date_Time(const Local_Time& t);

// Days from 1970-01-01 to the given proleptic Gregorian date.
std::int64_t Days_From_Civil(std::int64_t year, int month, int day);

// "14-12-25 09:05:07"; the date alone ("1-1-26") in the first second after midnight.
std::string Format_Record_Date_Time(const Local_Time& t);
