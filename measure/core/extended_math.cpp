#include "measure/core/extended_math.h"

#include <cmath>

namespace {

// The literal is rounded by the compiler to the nearest extended value; the
// readouts' dB texts are defined with that exact factor.
constexpr long double Inverse_Ln_10 = 0.434294481903251827651128918916605082294397005803666566114L;

long double Positive_Power_Of_Ten(unsigned long long k)
{
    long double result = 1.0L;
    long double square = 10.0L;
    while (k != 0) {
        if (k & 1U) {
            result *= square;
        }
        k >>= 1U;
        // Squaring past the last bit would be wasted work and could overflow
        // for nothing.
        if (k != 0) {
            square *= square;
        }
    }
    return result;
}

}  // namespace

long double Log10_Extended(long double x)
{
    return std::log(x) * Inverse_Ln_10;
}

long double Power_Of_Ten(int k)
{
    if (k >= 0) {
        return Positive_Power_Of_Ten(static_cast<unsigned long long>(k));
    }
    // Negating in 64 bits keeps INT_MIN well defined.
    const auto magnitude = static_cast<unsigned long long>(-static_cast<long long>(k));
    return 1.0L / Positive_Power_Of_Ten(magnitude);
}
