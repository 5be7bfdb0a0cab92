/*
 * Reads the parameter texts of commands into numbers, booleans and named choices. Choices go
 * through the same unit parser and header pattern as command headers, so their short and long
 * forms follow the same rules. A numeric parameter is tried as MIN, MAX or DEF first, and then as
 * a number with a suffix.
 */
#include "remote/core/scpi_parameter.h"

#include <charconv>
#include <cmath>

#include "remote/core/scpi_header.h"
#include "remote/core/scpi_message.h"

std::optional<double> Parse_Scpi_Number(std::string_view text)
{
    // std::from_chars accepts a leading minus but no plus, so the plus is taken off first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    // from_chars takes "inf", "nan" and hex digits after "0x" is not its
    // business; a plain decimal starts with a digit, a sign or a point.
    if (text.empty() || !(text.front() == '-' || text.front() == '.' || (text.front() >= '0' && text.front() <= '9'))) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "50x" stops before the x and is refused, as is a number too
    // large for a double.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> Parse_Scpi_Boolean(std::string_view text)
{
    if (Is_Scpi_Choice(text, "ON")) {
        return true;
    }
    if (Is_Scpi_Choice(text, "OFF")) {
        return false;
    }
    if (const auto number = Parse_Scpi_Number(text)) {
        // Rounding comes first, so 0.4 is OFF and 0.5 is ON.
        return std::lround(*number) != 0;
    }
    return std::nullopt;
}

bool Is_Scpi_Choice(std::string_view text, std::string_view choice)
{
    Scpi_Unit unit;
    // The text must be one bare mnemonic; ":ON", "ON?" and "ON 1" are refused before the pattern
    // is looked at.
    if (Parse_Scpi_Unit(text, unit) != 0 || unit.rooted || unit.common || unit.query || unit.mnemonics.size() != 1 ||
        !unit.parameters.empty()) {
        return false;
    }
    return Scpi_Header_Pattern(choice).Matches(unit.mnemonics);
}

namespace {

bool Same_Letters(std::string_view text, std::string_view name)
{
    if (text.size() != name.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        // Only `text` is raised to upper case, so a suffix name must be given in capitals or it
        // can never match.
        if (upper != name[i])
            return false;
    }
    return true;
}

// Where the number at the start of `text` ends: sign, digits, point, digits,
// exponent.
std::size_t Number_End(std::string_view text)
{
    std::size_t i = 0;
    const auto digits = [&] {
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits();
    }
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        // An E belongs to the number only when a digit follows it, with or without a sign: "1.5E3"
        // is taken whole, while "5E" ends after the 5 and leaves the E to be read as a suffix.
        std::size_t exponent = i + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && text[exponent] >= '0' && text[exponent] <= '9') {
            i = exponent;
            digits();
        }
    }
    return i;
}

}  // namespace

std::optional<double> Parse_Scpi_Range_Choice(std::string_view text, const Scpi_Numeric_Range& range)
{
    if (Is_Scpi_Choice(text, "MINimum"))
        return range.minimum;
    if (Is_Scpi_Choice(text, "MAXimum"))
        return range.maximum;
    if (Is_Scpi_Choice(text, "DEFault"))
        return range.preset;
    return std::nullopt;
}

std::optional<double> Parse_Scpi_Numeric(std::string_view text, const Scpi_Numeric_Range& range,
                                         std::initializer_list<Scpi_Suffix> suffixes)
{
    if (const auto choice = Parse_Scpi_Range_Choice(text, range))
        return choice;
    // "1500ms" splits after four characters, and with MS as 0.001 the value becomes 1.5. Blanks
    // before the suffix are skipped.
    const std::size_t end = Number_End(text);
    auto value = Parse_Scpi_Number(text.substr(0, end));
    std::string_view suffix = text.substr(end);
    while (!suffix.empty() && (suffix.front() == ' ' || suffix.front() == '\t'))
        suffix.remove_prefix(1);
    if (value && !suffix.empty()) {
        bool known = false;
        for (const Scpi_Suffix& unit : suffixes) {
            if (Same_Letters(suffix, unit.name)) {
                *value *= unit.factor;
                known = true;
                break;
            }
        }
        // A suffix that the parameter does not list refuses the whole text rather than being
        // ignored.
        if (!known)
            return std::nullopt;
    }
    // The range is checked after the suffix has been applied, so its bounds are in the parameter's
    // own unit.
    if (!value || *value < range.minimum || *value > range.maximum)
        return std::nullopt;
    return value;
}
