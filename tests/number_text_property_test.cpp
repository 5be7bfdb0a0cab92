// Many random values, checked against a reference written here from the
// rules of the number texts. The reference works on a positional decimal
// string ("integer digits", then fraction digits) built by plain long
// multiplication and long division by powers of two, which is deliberately
// a different route from the production code's significant-digit string and
// big-number limbs.

#include "app/core/conversion_error.h"
#include "app/core/number_parse.h"
#include "app/core/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using Uint128 = unsigned __int128;

// A decimal number written out in full: digits[0, point) is the integer
// part, the rest the fraction. digits[0] is always '0', so that a carry out
// of the first digit never needs to grow the string at the front.
struct Positional {
    std::string digits;
    std::size_t point = 0;
    std::size_t end = 0;  // one past the last digit of the significant string
};

// The exact decimal value of significand * 2^exponent.
Positional Exact_Positional(Uint128 significand, int exponent)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(significand % 10)));
        significand /= 10;
    } while (significand != 0);

    while (exponent > 0) {
        const int step = std::min(exponent, 28);
        exponent -= step;
        std::uint64_t carry = 0;
        for (std::size_t i = digits.size(); i-- > 0;) {
            const std::uint64_t value = (std::uint64_t(digits[i] - '0') << step) + carry;
            digits[i] = static_cast<char>('0' + value % 10);
            carry = value / 10;
        }
        for (; carry != 0; carry /= 10)
            digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
    }

    const std::size_t integer_digits = digits.size();
    while (exponent < 0) {
        // N / 2^k = (N * 10^k / 2^k) / 10^k: append k fraction zeros, then
        // the long division by 2^k leaves no remainder.
        const int step = std::min(-exponent, 28);
        exponent += step;
        digits.append(static_cast<std::size_t>(step), '0');
        std::uint64_t remainder = 0;
        for (char& digit : digits) {
            const std::uint64_t value = remainder * 10 + std::uint64_t(digit - '0');
            digit = static_cast<char>('0' + (value >> step));
            remainder = value & ((std::uint64_t{1} << step) - 1);
        }
        EXPECT_EQ(remainder, 0u);
    }

    Positional number;
    number.digits = "0" + digits;
    number.point = integer_digits + 1;
    const std::size_t last = number.digits.find_last_not_of('0');
    number.end = last == std::string::npos ? 0 : last + 1;
    return number;
}

std::size_t First_Nonzero(const Positional& number)
{
    return number.digits.find_first_not_of('0');
}

// Adds one at digits[index]; the digits behind it become zeros.
void Add_One_At(Positional& number, std::size_t index)
{
    std::fill(number.digits.begin() + static_cast<std::ptrdiff_t>(index) + 1, number.digits.end(), '0');
    std::size_t i = index;
    while (number.digits[i] == '9')
        number.digits[i--] = '0';
    ++number.digits[i];
    number.end = i + 1;
}

// Round to `precision` significant digits, ties to even. Rounding down keeps
// the full `precision` digits; rounding up ends the string at the digit that
// increased.
Positional Round_Significant(Positional number, std::size_t precision)
{
    const std::size_t first = First_Nonzero(number);
    if (first == std::string::npos || number.end - first <= precision)
        return number;
    const std::size_t cut = first + precision;
    const char next = number.digits[cut];
    const bool more = number.digits.find_first_not_of('0', cut + 1) != std::string::npos;
    const bool odd = (number.digits[cut - 1] - '0') % 2 == 1;
    const bool up = next > '5' || (next == '5' && (more || odd));
    if (up) {
        Add_One_At(number, cut - 1);
    } else {
        std::fill(number.digits.begin() + static_cast<std::ptrdiff_t>(cut), number.digits.end(), '0');
        number.end = cut;
    }
    return number;
}

std::string Integer_Part(const Positional& number)
{
    const std::string integer = number.digits.substr(0, number.point);
    const std::size_t first = integer.find_first_not_of('0');
    return first == std::string::npos ? "0" : integer.substr(first);
}

char Digit_At(const Positional& number, std::size_t index)
{
    return index < number.digits.size() ? number.digits[index] : '0';
}

std::string Reference_Fixed(bool negative, const Positional& exact, std::size_t precision, int decimals)
{
    if (decimals == -1)
        decimals = 2;
    Positional number = Round_Significant(exact, precision);
    const std::size_t behind_index = number.point + static_cast<std::size_t>(decimals);
    const char behind = behind_index < number.end ? number.digits[behind_index] : '0';

    bool up = behind >= '5';
    if (behind == '4' && number.end >= behind_index + 4) {
        bool nines = true;
        for (std::size_t i = behind_index + 1; i + 2 < number.end; ++i)
            nines = nines && number.digits[i] == '9';
        const char second_last = number.digits[number.end - 2];
        up = nines && (second_last == '8' || second_last == '9');
    }

    number.digits.resize(std::max(number.digits.size(), behind_index + 1), '0');
    if (up) {
        Add_One_At(number, behind_index - 1);
    } else {
        std::fill(number.digits.begin() + static_cast<std::ptrdiff_t>(behind_index), number.digits.end(), '0');
    }

    std::string text = negative ? "-" : "";
    text += Integer_Part(number);
    if (decimals > 0)
        text += "." + number.digits.substr(number.point, static_cast<std::size_t>(decimals));
    if (negative && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string Reference_General(bool negative, const Positional& exact)
{
    if (First_Nonzero(exact) == std::string::npos)
        return "0";
    Positional number = Round_Significant(exact, 17);
    // 17 digits to 15, ties away from zero.
    const std::size_t cut = First_Nonzero(number) + 15;
    if (Digit_At(number, cut) >= '5') {
        Add_One_At(number, cut - 1);
    } else if (cut < number.digits.size()) {
        std::fill(number.digits.begin() + static_cast<std::ptrdiff_t>(cut), number.digits.end(), '0');
    }

    const std::size_t first = First_Nonzero(number);
    const long exponent = static_cast<long>(number.point) - 1 - static_cast<long>(first);
    std::string text = negative ? "-" : "";
    if (exponent >= -5 && exponent <= 14) {
        text += Integer_Part(number);
        std::string fraction = number.digits.substr(number.point);
        fraction.erase(fraction.find_last_not_of('0') + 1);
        if (!fraction.empty())
            text += "." + fraction;
    } else {
        std::string mantissa = number.digits.substr(first, 15);
        mantissa.erase(mantissa.find_last_not_of('0') + 1);
        text += mantissa.substr(0, 1);
        if (mantissa.size() > 1)
            text += "." + mantissa.substr(1);
        text += "E" + std::to_string(exponent);
    }
    return text;
}

// The value as significand * 2^exponent, read from the bits of the format.
struct Binary_Value {
    bool negative;
    Uint128 significand;
    int exponent;
};

Binary_Value Binary_Of(double x)
{
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0)
        return {(bits >> 63) != 0, fraction, -1074};
    return {(bits >> 63) != 0, fraction | (std::uint64_t{1} << 52), biased - 1075};
}

// x86-64 extended: 64-bit significand with explicit integer bit, then 15
// exponent bits and the sign.
Binary_Value Binary_Of(long double x)
{
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &x, 10);
    std::uint64_t significand = 0;
    std::memcpy(&significand, bytes, 8);
    const unsigned top = bytes[8] | (unsigned(bytes[9]) << 8);
    const int biased = static_cast<int>(top & 0x7FFF);
    return {(top & 0x8000) != 0, significand, (biased == 0 ? 1 : biased) - 16383 - 63};
}

long double Extended_From_Bits(bool negative, std::uint64_t significand, int biased_exponent)
{
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &significand, 8);
    const unsigned top = static_cast<unsigned>(biased_exponent) | (negative ? 0x8000u : 0u);
    bytes[8] = static_cast<unsigned char>(top & 0xFF);
    bytes[9] = static_cast<unsigned char>(top >> 8);
    long double x;
    std::memcpy(&x, bytes, sizeof x);
    return x;
}

// Stops reporting after a few failures so that one fault does not flood.
class Failure_Budget {
public:
    bool Report() { return ++count_ <= 20; }
    int Count() const { return count_; }

private:
    int count_ = 0;
};

void Check_Double(double x, Failure_Budget& failures)
{
    const Binary_Value binary = Binary_Of(x);
    const Positional exact = Exact_Positional(binary.significand, binary.exponent);

    for (int decimals = -1; decimals <= 8; ++decimals) {
        const std::string want_double = Reference_Fixed(binary.negative, exact, 17, decimals);
        const std::string got_double = Format_Fixed(x, decimals);
        if (got_double != want_double && failures.Report())
            ADD_FAILURE() << "Format_Fixed(double " << std::hexfloat << x << ", " << decimals << ") gave " << got_double
                          << ", expected " << want_double;
        const std::string want_extended = Reference_Fixed(binary.negative, exact, 21, decimals);
        const std::string got_extended = Format_Fixed(static_cast<long double>(x), decimals);
        if (got_extended != want_extended && failures.Report())
            ADD_FAILURE() << "Format_Fixed(long double " << std::hexfloat << x << ", " << decimals << ") gave "
                          << got_extended << ", expected " << want_extended;
    }

    const std::string general = Format_General_Number(x);
    const std::string want_general = Reference_General(binary.negative, exact);
    if (general != want_general && failures.Report())
        ADD_FAILURE() << "Format_General_Number(" << std::hexfloat << x << ") gave " << general << ", expected "
                      << want_general;

    // The text reads back to a value with the same text. Only at the top of
    // the double range can the 15-digit text lie beyond the largest double.
    long double back = 0;
    try {
        back = Parse_Float(general);
    } catch (const Conversion_Error& error) {
        if (failures.Report())
            ADD_FAILURE() << error.what();
        return;
    }
    if (std::fabs(back) > DBL_MAX) {
        if (std::fabs(x) < 1.797693134862315e308 && failures.Report())
            ADD_FAILURE() << general << " reads back beyond the double range";
        return;
    }
    const std::string again = Format_General_Number(static_cast<double>(back));
    if (again != general && failures.Report())
        ADD_FAILURE() << std::hexfloat << x << ": " << general << " reads back as " << again;
}

void Check_Extended(long double x, Failure_Budget& failures)
{
    const Binary_Value binary = Binary_Of(x);
    const Positional exact = Exact_Positional(binary.significand, binary.exponent);
    for (int decimals = -1; decimals <= 8; ++decimals) {
        const std::string want = Reference_Fixed(binary.negative, exact, 21, decimals);
        const std::string got = Format_Fixed(x, decimals);
        if (got != want && failures.Report())
            ADD_FAILURE() << "Format_Fixed(long double " << std::hexfloat << x << ", " << decimals << ") gave " << got
                          << ", expected " << want;
    }
}

// The exact value as "<significant digits>E<power>", short enough for
// Parse_Float when the binary exponent is moderate.
std::string Scientific_Text(Uint128 significand, int exponent, const std::string& extra_digits = "")
{
    const Positional exact = Exact_Positional(significand, exponent);
    const std::size_t first = First_Nonzero(exact);
    const std::string digits = exact.digits.substr(first, exact.end - first) + extra_digits;
    const long power =
        static_cast<long>(exact.point) - static_cast<long>(exact.end) - static_cast<long>(extra_digits.size());
    return digits + "E" + std::to_string(power);
}

class Number_Text_Property : public testing::Test {
protected:
    std::mt19937_64 random_{20240611};
    Failure_Budget failures_;

    double Random_Double_Bits()
    {
        for (;;) {
            const double x = std::bit_cast<double>(random_());
            if (std::isfinite(x))
                return x;
        }
    }
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // A decimal half at D decimals, D from 0 to 8, such as 1234.5 (D = 0) or
    // 0.0000125 (D = 6), with at most `digits` significant digits.
    std::string Random_Half_Text(int digits)
    {
        const int decimals = Uniform(0, 8);
        std::string text = "5";
        for (int length = Uniform(0, digits - 1); length > 0; --length)
            text.insert(text.begin(), static_cast<char>('0' + Uniform(0, 9)));
        return text + "E-" + std::to_string(decimals + 1);
    }
};

TEST_F(Number_Text_Property, DoublesOfEveryExponent)
{
    for (int i = 0; i < 40000; ++i)
        Check_Double(Random_Double_Bits(), failures_);
    for (int i = 0; i < 10000; ++i) {
        // Subnormals: the exponent field is zero.
        const std::uint64_t bits = random_() & ((std::uint64_t{1} << 52) - 1);
        Check_Double(std::bit_cast<double>(bits | (random_() & (std::uint64_t{1} << 63))), failures_);
    }
    for (const double x : {0.0, -0.0, DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, std::nextafter(DBL_MAX, 0.0), 1.0})
        Check_Double(x, failures_);
    EXPECT_EQ(failures_.Count(), 0);
}

// Values of the size the readouts show, and exact binary fractions, many of
// which are exact decimal halves at some number of decimals.
TEST_F(Number_Text_Property, ReadoutSizedValuesAndExactTies)
{
    std::uniform_real_distribution<double> log_scale(-7.0, 6.0);
    for (int i = 0; i < 40000; ++i) {
        const double x = std::pow(10.0, log_scale(random_));
        Check_Double(random_() % 2 ? x : -x, failures_);
    }
    for (int i = 0; i < 40000; ++i) {
        const double x = std::ldexp(static_cast<double>(random_() % (1u << 24)), -Uniform(1, 30));
        Check_Double(random_() % 2 ? x : -x, failures_);
    }
    EXPECT_EQ(failures_.Count(), 0);
}

// The doubles nearest to a decimal half at D decimals and a few neighbours
// on each side: where the "4 followed by nines" rule decides.
TEST_F(Number_Text_Property, DoublesAroundDecimalHalves)
{
    for (int i = 0; i < 12000; ++i) {
        double x = std::strtod(Random_Half_Text(16).c_str(), nullptr);
        for (int step = 0; step < 4; ++step)
            x = std::nextafter(x, 0.0);
        for (int step = 0; step < 9; ++step, x = std::nextafter(x, INFINITY))
            Check_Double(random_() % 2 ? x : -x, failures_);
    }
    EXPECT_EQ(failures_.Count(), 0);
}

TEST_F(Number_Text_Property, ExtendedValues)
{
    for (int i = 0; i < 60000; ++i) {
        const std::uint64_t significand = random_() | (std::uint64_t{1} << 63);
        Check_Extended(Extended_From_Bits(random_() % 2, significand, 16383 + Uniform(-200, 200)), failures_);
    }
    for (int i = 0; i < 20000; ++i) {
        // Just around halves: the 21 digits end in long runs of nines.
        long double x = std::strtold(Random_Half_Text(20).c_str(), nullptr);
        for (int step = Uniform(-3, 3); step != 0; step += step < 0 ? 1 : -1)
            x = std::nextafter(x, step < 0 ? -INFINITY : INFINITY);
        Check_Extended(random_() % 2 ? x : -x, failures_);
    }
    // The whole exponent range, subnormals included; these expansions run
    // to thousands of digits, so only a few hundred.
    for (int i = 0; i < 150; ++i) {
        const std::uint64_t significand = random_() | (std::uint64_t{1} << 63);
        Check_Extended(Extended_From_Bits(random_() % 2, significand, Uniform(1, 32766)), failures_);
    }
    for (int i = 0; i < 50; ++i)
        Check_Extended(Extended_From_Bits(random_() % 2, random_() >> Uniform(1, 63), 0), failures_);
    for (const long double x : {LDBL_MAX, -LDBL_MAX, LDBL_MIN, LDBL_TRUE_MIN, 0.0L, -0.0L})
        Check_Extended(x, failures_);
    EXPECT_EQ(failures_.Count(), 0);
}

// Parse_Float gives the nearest extended value: the exact text of a value
// reads back as that value, and texts at, just above and just below the
// halfway point to the next value go to the even one, up and down.
TEST_F(Number_Text_Property, ParseFloatRoundsCorrectly)
{
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t significand = random_() | (std::uint64_t{1} << 63);
        const int biased = 16383 + Uniform(-250, 700);
        const bool negative = random_() % 2;
        const long double x = Extended_From_Bits(negative, significand, biased);
        const long double next = std::nextafter(x, negative ? -INFINITY : INFINITY);
        const int exponent = biased - 16383 - 63;
        const std::string sign = negative ? "-" : "+";

        const std::string exact = sign + Scientific_Text(significand, exponent);
        const Uint128 middle = (Uint128{significand} << 1) | 1;
        const std::string half = sign + Scientific_Text(middle, exponent - 1);
        const std::string above = sign + Scientific_Text(middle, exponent - 1, "0001");
        // The halfway point has no factor 10, so its last digit is not 0:
        // lower it and put nines after it.
        std::string below = sign + Scientific_Text(middle, exponent - 1, "0000");
        const std::size_t mark = below.find('E');
        below.replace(mark - 5, 5, std::string(1, static_cast<char>(below[mark - 5] - 1)) + "9999");
        const long double even = significand % 2 == 0 ? x : next;

        const struct {
            const std::string& text;
            long double want;
        } checks[] = {{exact, x}, {half, even}, {above, next}, {below, x}};
        for (const auto& check : checks) {
            long double got = 0;
            try {
                got = Parse_Float(check.text);
            } catch (const Conversion_Error& error) {
                if (failures_.Report())
                    ADD_FAILURE() << error.what();
                continue;
            }
            if (got != check.want && failures_.Report())
                ADD_FAILURE() << check.text << " read as " << std::hexfloat << got << ", expected " << check.want;
        }
    }
    EXPECT_EQ(failures_.Count(), 0);
}

}  // namespace
