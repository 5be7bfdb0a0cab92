#pragma once

#include <string>

// Every binary floating-point value is a finite decimal fraction. The number
// texts round from these exact digits, never from a rounded printf result, so
// that ties and near-ties come out the same on every machine.
struct Exact_Decimal {
    std::string digits;  // first digit not '0', no trailing '0'; empty for zero
    int exponent = 0;    // power of ten of the first digit
};

// `magnitude` must be finite and not negative. A double converts to long
// double without change, so one routine serves both formats.
Exact_Decimal Exact_Decimal_Of(long double magnitude);
