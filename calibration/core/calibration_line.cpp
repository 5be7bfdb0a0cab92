#include "calibration/core/calibration_line.h"

Calibration_Line Compute_Calibration(double low_reading, double high_reading, std::int32_t low_adc,
                                     std::int32_t high_adc)
{
    // Counts of opposite signs near the ends of the 32-bit range differ by
    // up to 2^32 - 1: subtract in 64 bits, which a double then holds exactly.
    const long long count_span = static_cast<long long>(high_adc) - static_cast<long long>(low_adc);
    Calibration_Line line;
    line.m = (high_reading - low_reading) / static_cast<double>(count_span);
    line.b = high_reading - static_cast<double>(high_adc) * line.m;
    return line;
}
