/*
 * Sums the finite voltages in extended precision and keeps NaN and infinities as flags, which Mean
 * consults before it divides.
 */
#include "measure/core/reading_average.h"

#include <cmath>
#include <limits>

void Reading_Average::Add(double volts)
{
    ++count_;
    if (std::isnan(volts))
        not_a_number_ = true;
    else if (std::isinf(volts))
        (volts > 0 ? plus_infinity_ : minus_infinity_) = true;
    else
        sum_ += static_cast<long double>(volts);
}

void Reading_Average::Clear()
{
    *this = Reading_Average{};
}

double Reading_Average::Mean() const
{
    if (count_ == 0 || not_a_number_ || (plus_infinity_ && minus_infinity_))
        return std::numeric_limits<double>::quiet_NaN();
    if (plus_infinity_)
        return std::numeric_limits<double>::infinity();
    if (minus_infinity_)
        return -std::numeric_limits<double>::infinity();
    // Reached only when every reading was finite, so count_ is exactly the number of values in
    // sum_.
    return static_cast<double>(sum_ / static_cast<long double>(count_));
}
