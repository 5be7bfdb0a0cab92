#include "app/core/number_text.h"

#include "app/core/exact_decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// A significant-digit string; the first digit is worth 10^exponent. Unlike
// Exact_Decimal it may end in zeros: the fixed-point rounding looks at them.
struct Digit_String {
    std::string digits;
    int exponent = 0;
};

// Adds one unit in the last place. Digits that carry over to zero are
// dropped, and a carry out of the first digit starts a new power of ten.
void Increment_Last(Digit_String& number)
{
    std::string& digits = number.digits;
    while (!digits.empty() && digits.back() == '9')
        digits.pop_back();
    if (digits.empty()) {
        digits = "1";
        ++number.exponent;
    } else {
        ++digits.back();
    }
}

// Round the exact value to `precision` significant digits, ties to even.
Digit_String Round_Significant(const Exact_Decimal& exact, std::size_t precision)
{
    Digit_String number{exact.digits, exact.exponent};
    std::string& digits = number.digits;
    if (digits.size() <= precision)
        return number;
    const char next = digits[precision];
    // Exact digits never end in zero, so anything after `next` is non-zero.
    const bool beyond_half = next > '5' || (next == '5' && digits.size() > precision + 1);
    const bool tie_to_odd = next == '5' && digits.size() == precision + 1 && (digits[precision - 1] - '0') % 2 == 1;
    digits.resize(precision);
    if (beyond_half || tie_to_odd)
        Increment_Last(number);
    return number;
}

std::string Special_Text(long double x)
{
    if (std::isnan(x))
        return "Nan";
    return x > 0 ? "+Inf" : "-Inf";
}

// Round at the given decimal and write the fixed-point text. A "4" followed
// by nines is taken as a half: the 17 digits of a double just below a half
// (1.005 is 1.00499999999999989...) then round the way the typed text reads.
std::string Fixed_Text(bool negative, const Digit_String& number, int decimals)
{
    const std::string& digits = number.digits;
    const long length = static_cast<long>(digits.size());
    // How many significant digits lie at or before the last decimal kept.
    const long kept = static_cast<long>(number.exponent) + decimals + 1;
    const char behind = kept >= 0 && kept < length ? digits[static_cast<std::size_t>(kept)] : '0';

    bool round_up = behind >= '5';
    if (behind == '4' && length - kept - 1 >= 3) {
        bool nines = true;
        for (long i = kept + 1; i <= length - 3 && nines; ++i)
            nines = digits[static_cast<std::size_t>(i)] == '9';
        const char second_last = digits[static_cast<std::size_t>(length - 2)];
        round_up = nines && (second_last == '8' || second_last == '9');
    }

    Digit_String rounded{kept > 0 ? digits.substr(0, static_cast<std::size_t>(std::min(kept, length))) : std::string(),
                         number.exponent};
    if (round_up) {
        if (rounded.digits.empty())
            rounded = Digit_String{"1", -decimals};
        else
            Increment_Last(rounded);
    }

    const auto digit_at = [&rounded](long power) {
        const long index = static_cast<long>(rounded.exponent) - power;
        return index >= 0 && index < static_cast<long>(rounded.digits.size())
            ? rounded.digits[static_cast<std::size_t>(index)]
            : '0';
    };

    std::string text;
    if (negative)
        text += '-';
    if (rounded.digits.empty() || rounded.exponent < 0) {
        text += '0';
    } else {
        for (long power = rounded.exponent; power >= 0; --power)
            text += digit_at(power);
    }
    if (decimals > 0) {
        text += '.';
        for (long power = -1; power >= -decimals; --power)
            text += digit_at(power);
    }

    // A negative value that rounds to zero is written without its sign.
    if (negative && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string Format_Fixed_Of(long double x, int decimals, std::size_t precision)
{
    if (decimals == -1)
        decimals = 2;
    // Callers never pass less than -1; anything below means no decimals.
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(x))
        return Special_Text(x);
    if (x == 0)
        return decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
    const Digit_String number = Round_Significant(Exact_Decimal_Of(std::fabs(x)), precision);
    return Fixed_Text(std::signbit(x), number, decimals);
}

}  // namespace

std::string Format_General_Number(double x)
{
    if (!std::isfinite(x))
        return Special_Text(x);
    if (x == 0)
        return "0";

    Digit_String number = Round_Significant(Exact_Decimal_Of(std::fabs(x)), 17);
    // Second stage: 17 digits to 15, ties away from zero.
    if (number.digits.size() > 15) {
        const bool round_up = number.digits[15] >= '5';
        number.digits.resize(15);
        if (round_up)
            Increment_Last(number);
    }
    std::string digits = number.digits;
    digits.erase(digits.find_last_not_of('0') + 1);
    const int exponent = number.exponent;

    std::string text = std::signbit(x) ? "-" : "";
    if (exponent >= -5 && exponent <= 14) {
        if (exponent >= 0) {
            const std::size_t integer_digits = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= integer_digits) {
                text += digits;
                text.append(integer_digits - digits.size(), '0');
            } else {
                text.append(digits, 0, integer_digits);
                text += '.';
                text.append(digits, integer_digits);
            }
        } else {
            text += "0.";
            text.append(static_cast<std::size_t>(-exponent - 1), '0');
            text += digits;
        }
    } else {
        text += digits[0];
        if (digits.size() > 1) {
            text += '.';
            text.append(digits, 1);
        }
        text += 'E';
        text += std::to_string(exponent);
    }
    return text;
}

std::string Format_Fixed(double x, int decimals)
{
    return Format_Fixed_Of(x, decimals, 17);
}

std::string Format_Fixed(long double x, int decimals)
{
    return Format_Fixed_Of(x, decimals, 21);
}

std::string Format_Integer(std::int32_t n)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    return std::string(buffer, result.ptr);
}
