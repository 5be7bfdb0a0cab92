#pragma once

#include <initializer_list>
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

// A unit suffix a numeric parameter may carry, and what one of it is in the
// parameter's own unit ("MS" for a time in seconds: 0.001).
struct Scpi_Suffix {
    std::string_view name;
    double factor;
};

// The values MINimum, MAXimum and DEFault stand for.
struct Scpi_Numeric_Range {
    double minimum;
    double maximum;
    double preset;  // DEFault
};

// A numeric parameter as SCPI instruments take it: a number, with or without
// one of the suffixes (blank between or not, any case: "600 OHM", "1500ms"),
// or MIN, MAX or DEF. Nothing for anything else or for a number outside the
// range.
std::optional<double> Parse_Scpi_Numeric(std::string_view text, const Scpi_Numeric_Range& range,
                                         std::initializer_list<Scpi_Suffix> suffixes);

// MIN, MAX or DEF, the parameter a setting's query may take; nothing for
// anything else.
std::optional<double> Parse_Scpi_Range_Choice(std::string_view text, const Scpi_Numeric_Range& range);
