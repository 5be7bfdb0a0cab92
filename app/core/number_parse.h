#pragma once

#include <cstdint>
#include <string_view>

// The two text-to-number conversions. Both are independent of the user's
// locale and throw Conversion_Error (app/core/conversion_error.h) for a text
// that is not a number.

// Meter fields, the impedance and the integer lines of the settings file.
// Throws "\"<text>\" is an invalid integer".
std::int32_t Parse_Integer(std::string_view text);

// The extended value nearest to the text; "." is the only decimal separator.
// Throws "\"<text>\" is an invalid float".
long double Parse_Float(std::string_view text);
