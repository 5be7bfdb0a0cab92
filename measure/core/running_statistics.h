#pragma once

#include <cstdint>

// Mean, extremes and spread of every value since the last Clear, one step
// per value. The standard deviation is the sample's (n - 1), and 0 for a
// single value: one reading has no spread. A value that is not a number
// makes every figure but the count not a number.
class Running_Statistics {
public:
    void Add(double value);
    void Clear();
    std::int64_t Count() const { return count_; }
    // Not a number while there are no values.
    double Mean() const;
    double Minimum() const;
    double Maximum() const;
    double Standard_Deviation() const;
    double Peak_To_Peak() const;

private:
    std::int64_t count_ = 0;
    long double sum_ = 0.0L;
    // Welford's running mean and sum of squared differences: no loss of
    // digits for readings close together far from zero.
    long double running_mean_ = 0.0L;
    long double squares_ = 0.0L;
    double minimum_ = 0.0;
    double maximum_ = 0.0;
    bool not_a_number_ = false;
};
