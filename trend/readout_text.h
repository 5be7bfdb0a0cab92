#pragma once

#include <cstdint>
#include <string>

#include "output/core/data_line.h"
#include "trend/core/series.h"

// The texts the window shows about points, with "." as the decimal mark
// whatever the locale, and never in e-notation: volts below one carry the
// prefix that keeps them readable ("36.5 µV", "123.46 mV").

// The prefix for volts of this size: scale 1 "V", 1e3 "mV", 1e6 "µV".
struct Unit_Prefix {
    double scale;
    const char* unit;
};
Unit_Prefix Unit_For(Quantity quantity, double magnitude);

// A reading as the file has it, with its own decimals (volts' decimals
// follow the range; dB always have two): "1.0000 V", "36.5 µV", "-5.16 dBm";
// "-Inf", "+Inf", "Nan" as the file writes them.
std::string Reading_Text(double value, Quantity quantity, int volts_decimals);

// A computed value (a mean, a spread) to six significant digits: "2.04800 V",
// "1.25000 mV", "-18.1700 dBV".
std::string Computed_Text(double value, Quantity quantity);

// The point under the pointer: "14-12-25 09:05:07  -5.16 dBm  count 19753  range 3".
std::string Point_Text(std::int64_t time_ms, double value, Quantity quantity, int volts_decimals, std::int32_t count,
                       std::int32_t range);

// Statistics of a span: "1200 points  min -5.20000 dBm  max ...  mean ...  sd ...".
std::string Statistics_Text(const Series::Statistics& statistics, Quantity quantity);

// A span of time: "12.345 s" below a minute, else "00:05:03.200" or "2 d 01:00:00.000".
std::string Duration_Text(std::int64_t ms);

// What the crosshair points at: "pointer 14-12-25 09:05:07.250  123.456 mV".
std::string Pointer_Text(double time_ms, double value, Quantity quantity);

// Between the cursors A and B: "A→B  Δt 00:05:03.200  ΔVolts 1.23400 mV  " and
// the statistics of the readings between them.
std::string Cursor_Text(std::int64_t a_ms, std::int64_t b_ms, double value_a, double value_b,
                        const Series::Statistics& between, Quantity quantity);

// Where a file's time first steps back, from which time to which, and how
// often it does in all.
std::string Time_Back_Text(std::size_t steps, std::size_t line, std::int64_t from_ms, std::int64_t to_ms);
