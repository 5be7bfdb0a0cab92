#include "remote/core/scpi_parameter.h"

#include <charconv>
#include <cmath>

#include "remote/core/scpi_header.h"
#include "remote/core/scpi_message.h"

std::optional<double> Parse_Scpi_Number(std::string_view text)
{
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
        return std::lround(*number) != 0;
    }
    return std::nullopt;
}

bool Is_Scpi_Choice(std::string_view text, std::string_view choice)
{
    Scpi_Unit unit;
    if (Parse_Scpi_Unit(text, unit) != 0 || unit.rooted || unit.common || unit.query || unit.mnemonics.size() != 1 ||
        !unit.parameters.empty()) {
        return false;
    }
    return Scpi_Header_Pattern(choice).Matches(unit.mnemonics);
}
