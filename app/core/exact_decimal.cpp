#include "app/core/exact_decimal.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Little-endian limbs of nine decimal digits each: multiplying a limb by a
// factor below 2^31 and adding the carry still fits in 64 bits.
constexpr std::uint32_t Limb_Base = 1000000000;

void Multiply(std::vector<std::uint32_t>& limbs, std::uint32_t factor)
{
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
        const std::uint64_t product = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(product % Limb_Base);
        carry = product / Limb_Base;
    }
    while (carry != 0) {
        limbs.push_back(static_cast<std::uint32_t>(carry % Limb_Base));
        carry /= Limb_Base;
    }
}

void Multiply_By_Power(std::vector<std::uint32_t>& limbs, std::uint32_t base, int count)
{
    // The largest power of the base that stays below 2^31 per multiplication.
    std::uint32_t chunk = 1;
    int chunk_count = 0;
    while (std::uint64_t{chunk} * base < (std::uint64_t{1} << 31)) {
        chunk *= base;
        ++chunk_count;
    }
    for (; count >= chunk_count; count -= chunk_count)
        Multiply(limbs, chunk);
    std::uint32_t rest = 1;
    for (; count > 0; --count)
        rest *= base;
    if (rest != 1)
        Multiply(limbs, rest);
}

}  // namespace

Exact_Decimal Exact_Decimal_Of(long double magnitude)
{
    Exact_Decimal result;
    if (magnitude == 0)
        return result;

    // magnitude = significand * 2^binary_exponent with an integer significand;
    // 64 bits hold the significand of both formats.
    int frexp_exponent = 0;
    const long double fraction = std::frexp(magnitude, &frexp_exponent);
    std::uint64_t significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    int binary_exponent = frexp_exponent - 64;
    while ((significand & 1) == 0) {
        significand >>= 1;
        ++binary_exponent;
    }

    // For a negative binary exponent, significand * 2^-k equals
    // significand * 5^k / 10^k: the digits are those of an integer.
    std::vector<std::uint32_t> limbs;
    limbs.reserve(binary_exponent < 0 ? static_cast<std::size_t>(-binary_exponent) / 12 + 4
                                      : static_cast<std::size_t>(binary_exponent) / 29 + 4);
    while (significand != 0) {
        limbs.push_back(static_cast<std::uint32_t>(significand % Limb_Base));
        significand /= Limb_Base;
    }
    int decimal_shift = 0;
    if (binary_exponent < 0) {
        Multiply_By_Power(limbs, 5, -binary_exponent);
        decimal_shift = -binary_exponent;
    } else {
        Multiply_By_Power(limbs, 2, binary_exponent);
    }

    std::string& digits = result.digits;
    digits.resize(limbs.size() * 9);
    std::size_t end = digits.size();
    for (const std::uint32_t limb : limbs) {
        std::uint32_t rest = limb;
        for (int i = 0; i < 9; ++i, rest /= 10)
            digits[--end] = static_cast<char>('0' + rest % 10);
    }
    digits.erase(0, digits.find_first_not_of('0'));
    result.exponent = static_cast<int>(digits.size()) - 1 - decimal_shift;
    digits.erase(digits.find_last_not_of('0') + 1);
    return result;
}
