#pragma once

#include <cstdint>
#include <string>

#include "trend/core/data_line.h"
#include "trend/core/series.h"

// The texts the window shows about points, with "." as the decimal mark
// whatever the locale.

// A value with up to `digits` significant digits, without trailing zeros:
// "-5.16", "0.12346", "1.5e-07"; "nan", "inf", "-inf" as the file writes them.
std::string Value_Text(double value, int digits = 10);

// The point under the pointer: "14-12-25 09:05:07  -5.16 dBm  count 19753  range 3".
std::string Point_Text(std::int64_t time_ms, double value, Quantity quantity, std::int32_t count, std::int32_t range);

// Statistics of a span: "1200 points  min -5.2  max 3.1  mean 0.12  sd 1.3".
std::string Statistics_Text(const Series::Statistics& statistics);

// Where a file's time first steps back, from which time to which, and how
// often it does in all.
std::string Time_Back_Text(std::size_t steps, std::size_t line, std::int64_t from_ms, std::int64_t to_ms);
