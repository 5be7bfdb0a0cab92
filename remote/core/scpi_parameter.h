#pragma once

#include <optional>
#include <string_view>

// The parameter forms the commands take, read without the user's locale.

// A decimal number (NR1, NR2 or NR3: "50", "+50.0", "-1.5E1"); nothing for
// anything else, infinities and not-a-number included.
std::optional<double> Parse_Scpi_Number(std::string_view text);

// ON, OFF, or a number (rounded: not zero is ON).
std::optional<bool> Parse_Scpi_Boolean(std::string_view text);

// Whether `text` names the choice written as in SCPI documents ("ONCE",
// "DBM"): its short or long form, in any case.
bool Is_Scpi_Choice(std::string_view text, std::string_view choice);
