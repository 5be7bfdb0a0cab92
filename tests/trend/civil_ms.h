#pragma once

#include <cstdint>

#include "trend/core/civil_time.h"

// A civil date and time as the trend core counts it: ms since 1970-01-01 00:00.
inline std::int64_t Ms(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    Local_Time t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    return Civil_Ms(t);
}
