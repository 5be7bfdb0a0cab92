#pragma once

#include <cstdint>

#include "output/core/date_time.h"
#include "tests/support/local_time_at.h"

// A civil date and time as the trend core counts it: ms since 1970-01-01 00:00.
inline std::int64_t Ms(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return Civil_Ms(At(year, month, day, hour, minute, second));
}
