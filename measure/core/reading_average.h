#pragma once

#include <cstdint>

// The mean of a run of voltages, kept as they come: one addition per
// reading, however many are averaged, and nothing converted until the mean
// is asked for.
//
// A reading that is not a number makes the mean not a number, and an
// infinite one makes it that infinity (both infinities: not a number), as
// the sum of those values would: the window passes such values through to
// its texts, and a mean that quietly left them out would show a level the
// meter never gave.
class Reading_Average {
public:
    // The most readings a remote client may average.
    static constexpr std::int64_t Most = 1024;

    void Add(double volts);
    void Clear();
    std::int64_t Count() const { return count_; }
    // Not a number before the first reading.
    double Mean() const;

private:
    long double sum_ = 0.0L;  // of the finite readings
    std::int64_t count_ = 0;
    bool not_a_number_ = false;
    bool plus_infinity_ = false;
    bool minus_infinity_ = false;
};
