/*
 * Converts a complete text to a 32-bit signed integer or throws an error quoting the text as
 * given. A shrinking view loses its leading blanks, then one sign, then a base prefix. Everything
 * left must be digits of that base, so a trailing blank is rejected too.
 */
#include "measure/parse_integer.h"

#include "app/conversion_error.h"

#include <string>

namespace {

[[noreturn]] void Throw_Invalid_Integer(std::string_view text)
{
    throw Conversion_Error("\"" + std::string(text) + "\" is an invalid integer");
}

int Digit_Value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Above every base used here, so the single test against base rejects foreign characters as
    // well as digits too large for it.
    return 99;
}

} // namespace

std::int32_t Parse_Integer(std::string_view text)
{
    if (text.size() > 255)
        Throw_Invalid_Integer(text);

    std::string_view rest = text;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);

    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }

    int base = 10;
    // The sign comes before the prefix: "-$10" gives -16, while "$-10" throws at the minus.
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
    // Without this, a blank text, a lone sign or a bare "0x" would come out as 0.
    if (rest.empty())
        Throw_Invalid_Integer(text);

    // The magnitude is bounded as it grows, so that a long text cannot wrap:
    // a value outside the 32-bit signed range is rejected in every base
    // rather than cut down to its low bits.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t magnitude = 0;
    for (const char c : rest) {
        const int digit = Digit_Value(c);
        if (digit >= base)
            Throw_Invalid_Integer(text);
        // The magnitude was within the limit before this step, so one more digit cannot overflow
        // 64 bits, even in base 16.
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            Throw_Invalid_Integer(text);
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}
