/*
 * Gathers extremes, sum and spread one value at a time, without storing the values. A single NaN
 * makes every result NaN until Clear.
 */
#include "measure/core/running_statistics.h"

#include <cmath>
#include <limits>

namespace {

constexpr double Not_A_Number = std::numeric_limits<double>::quiet_NaN();

}  // namespace

void Running_Statistics::Add(double value)
{
    ++count_;
    if (std::isnan(value)) {
        not_a_number_ = true;
        return;
    }
    // The first value sets both extremes, whatever they held before.
    if (count_ == 1 || value < minimum_)
        minimum_ = value;
    if (count_ == 1 || value > maximum_)
        maximum_ = value;
    const long double x = value;
    sum_ += x;
    const long double delta = x - running_mean_;
    running_mean_ += delta / static_cast<long double>(count_);
    // Multiplies the distance from the old mean by that from the new one: for 2 then 4, delta is
    // 2, the mean becomes 3 and 2 is added.
    squares_ += delta * (x - running_mean_);
}

void Running_Statistics::Clear()
{
    *this = Running_Statistics{};
}

double Running_Statistics::Mean() const
{
    if (count_ == 0 || not_a_number_)
        return Not_A_Number;
    return static_cast<double>(sum_ / static_cast<long double>(count_));
}

double Running_Statistics::Minimum() const
{
    return count_ == 0 || not_a_number_ ? Not_A_Number : minimum_;
}

double Running_Statistics::Maximum() const
{
    return count_ == 0 || not_a_number_ ? Not_A_Number : maximum_;
}

double Running_Statistics::Standard_Deviation() const
{
    if (count_ == 0 || not_a_number_)
        return Not_A_Number;
    if (count_ == 1)
        return 0.0;
    // Divides by count less one, which the return for a single value keeps above zero; 2 and 4
    // give about 1.41.
    return static_cast<double>(std::sqrt(squares_ / static_cast<long double>(count_ - 1)));
}

double Running_Statistics::Peak_To_Peak() const
{
    return Maximum() - Minimum();
}
