#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The number texts shown, saved and sent everywhere. They never follow the
// user's locale: "." is the only decimal separator.

// At most 15 significant digits; plain form for exponents -5..14, else "1E-6".
std::string Format_General_Number(double x);

// Exactly `decimals` decimals (-1 means 2). The argument's format matters:
// a double is first taken to 17 significant digits, an extended value to 21.
std::string Format_Fixed(double x, int decimals);
std::string Format_Fixed(long double x, int decimals);

std::string Format_Integer(std::int32_t n);
