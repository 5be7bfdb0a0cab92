#pragma once

#include <cstdint>

#include "output/core/date_time.h"

// Naive civil time as milliseconds since 1970-01-01 00:00: no zone, no DST,
// so every day has 86,400,000 ms and the arithmetic is plain integers.

constexpr std::int64_t Ms_Per_Second = 1000;
constexpr std::int64_t Ms_Per_Minute = 60 * Ms_Per_Second;
constexpr std::int64_t Ms_Per_Hour = 60 * Ms_Per_Minute;
constexpr std::int64_t Ms_Per_Day = 24 * Ms_Per_Hour;

int Days_In_Month(std::int64_t year, int month);

std::int64_t Civil_Ms(const Local_Time& t);
Local_Time Civil_Of_Ms(std::int64_t ms);

// Floor division, for times before 1970 too.
constexpr std::int64_t Floor_Div(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
