#include "app/core/number_parse.h"

#include "app/core/ascii_text.h"
#include "app/core/conversion_error.h"

#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace {

// `kind` is "integer" or "float".
[[noreturn]] void Throw_Invalid(std::string_view text, const char* kind)
{
    throw Conversion_Error("\"" + std::string(text) + "\" is an invalid " + kind);
}

// The decimal number grammar: digits, an optional "." with digits (either
// side may be empty, not both), an optional exponent with at least one digit.
// Checked here because strtold would also take hex floats, "infinity" and
// "nan(...)".
bool Is_Decimal_Number(std::string_view text)
{
    std::size_t i = 0;
    std::size_t mantissa_digits = 0;
    for (; i < text.size() && Is_Digit(text[i]); ++i)
        ++mantissa_digits;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && Is_Digit(text[i]); ++i)
            ++mantissa_digits;
    }
    if (mantissa_digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t exponent_start = i;
        for (; i < text.size() && Is_Digit(text[i]); ++i) {}
        if (i == exponent_start)
            return false;
    }
    return i == text.size();
}

// The "C" locale as an object, so that the conversion never depends on the
// process locale that the GUI library takes from the environment.
locale_t C_Locale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

std::int32_t Parse_Integer(std::string_view text)
{
    if (text.size() > 255)
        Throw_Invalid(text, "integer");

    std::string_view rest = text;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);

    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }

    int base = 10;
    if (!rest.empty() && (rest.front() == '$' || rest.front() == 'x' || rest.front() == 'X')) {
        base = 16;
        rest.remove_prefix(1);
    } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        base = 16;
        rest.remove_prefix(2);
    } else if (!rest.empty() && rest.front() == '%') {
        base = 2;
        rest.remove_prefix(1);
    } else if (!rest.empty() && rest.front() == '&') {
        base = 8;
        rest.remove_prefix(1);
    }
    if (rest.empty())
        Throw_Invalid(text, "integer");

    // The magnitude is bounded as it grows, so that a long text cannot wrap:
    // a value outside the 32-bit signed range is rejected in every base
    // rather than cut down to its low bits.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t magnitude = 0;
    for (const char c : rest) {
        const int digit = Hex_Digit_Value(c);
        if (digit < 0 || digit >= base)
            Throw_Invalid(text, "integer");
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            Throw_Invalid(text, "integer");
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

long double Parse_Float(std::string_view text)
{
    if (text.find(',') != std::string_view::npos)
        Throw_Invalid(text, "float");

    std::string_view rest = text;
    const auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!rest.empty() && is_blank(rest.front()))
        rest.remove_prefix(1);
    while (!rest.empty() && is_blank(rest.back()))
        rest.remove_suffix(1);
    if (rest.size() > 255)
        Throw_Invalid(text, "float");

    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (Equals_Any_Case(rest, "inf"))
        return negative ? -std::numeric_limits<long double>::infinity() : std::numeric_limits<long double>::infinity();
    if (Equals_Any_Case(rest, "nan"))
        return std::numeric_limits<long double>::quiet_NaN();
    if (!Is_Decimal_Number(rest))
        Throw_Invalid(text, "float");

    // strtold needs a terminated text; at most 255 characters fit here.
    char buffer[260];
    rest.copy(buffer, rest.size());
    buffer[rest.size()] = '\0';
    char* end = nullptr;
    // glibc rounds correctly; a range error still gives the nearest value
    // (infinity or a subnormal/zero), which is what is wanted.
    const long double magnitude = strtold_l(buffer, &end, C_Locale());
    if (end != buffer + rest.size())
        Throw_Invalid(text, "float");
    return negative ? -magnitude : magnitude;
}
