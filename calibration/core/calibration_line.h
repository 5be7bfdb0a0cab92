#pragma once

#include <cstdint>

struct Calibration_Line {
    double m = 0.0;
    double b = 0.0;
};

// The line through (low_adc, low_reading) and (high_adc, high_reading) in
// double arithmetic; the count difference is exact. Equal counts give
// infinities or not-a-number, never an error.
Calibration_Line Compute_Calibration(double low_reading, double high_reading, std::int32_t low_adc,
                                     std::int32_t high_adc);
