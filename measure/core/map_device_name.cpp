#include "measure/core/serial_port.h"

#include "app/core/ascii_text.h"

// Port names carried over from settings written on other systems ("COM1") are
// turned into the Linux device of the same port. Number texts are handled as
// digit strings, so no length of number can overflow.

namespace {

bool Starts_With_Any_Case(std::string_view text, std::string_view prefix)
{
    // Plain ASCII folding: the user's locale must not change which names match.
    return text.size() >= prefix.size() && Equals_Any_Case(text.substr(0, prefix.size()), prefix);
}

bool Is_Number(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// "007" -> "7", "000" -> "0".
std::string Without_Leading_Zeros(std::string_view digits)
{
    const auto first = digits.find_first_not_of('0');
    if (first == std::string_view::npos)
        return "0";
    return std::string(digits.substr(first));
}

// Decimal n - 1 for n >= 1 given without leading zeros.
std::string Minus_One(std::string digits)
{
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '0') {
        digits[i - 1] = '9';
        --i;
    }
    --digits[i - 1];
    return Without_Leading_Zeros(digits);
}

}  // namespace

std::string Map_Device_Name(std::string_view name)
{
    constexpr std::string_view com = "COM";
    constexpr std::string_view tty = "/dev/ttyS";

    if (Starts_With_Any_Case(name, com)) {
        const auto number = name.substr(com.size());
        if (Is_Number(number)) {
            const std::string n = Without_Leading_Zeros(number);
            if (n != "0")
                return std::string(tty) + Minus_One(n);
        }
    } else if (Starts_With_Any_Case(name, tty)) {
        const auto number = name.substr(tty.size());
        if (Is_Number(number))
            return std::string(tty) + Without_Leading_Zeros(number);
    }
    return std::string(name);
}
