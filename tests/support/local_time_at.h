#pragma once

#include "output/core/date_time.h"

// A wall-clock reading as the tests write it: year, month, day and, when
// given, the time of day.
inline Local_Time At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0)
{
    Local_Time t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    t.millisecond = millisecond;
    return t;
}
