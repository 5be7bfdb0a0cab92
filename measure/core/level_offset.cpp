#include "measure/core/level_offset.h"

#include <cmath>

double Offset_Volts(double volts, double offset_db)
{
    // In extended format, as the readouts' own steps are: 20 dB is then
    // exactly ten times the volts.
    const long double factor = std::pow(10.0L, static_cast<long double>(offset_db) / 20.0L);
    return static_cast<double>(static_cast<long double>(volts) * factor);
}
