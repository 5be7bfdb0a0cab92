#pragma once

#include <string>
#include <string_view>
#include <vector>

// One command or query of a program message, taken apart but not understood.
struct Scpi_Unit {
    bool rooted = false;                 // the header began with ":"
    bool common = false;                 // "*IDN?" and its kin
    bool query = false;                  // the header ended with "?"
    std::vector<std::string> mnemonics;  // upper case, without ":" and "?"
    std::vector<std::string> parameters;
};

// The units of a line, cut at each ";" outside a quoted string. Empty units
// (";;", a trailing ";") are left out.
std::vector<std::string_view> Split_Program_Message(std::string_view line);

// Takes one unit apart. Returns 0, or the error code that the unit earns:
// -101 for a byte that is not printable ASCII, -102 for a malformed header
// or parameter list.
int Parse_Scpi_Unit(std::string_view text, Scpi_Unit& unit);
