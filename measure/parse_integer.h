#pragma once

#include <cstdint>
#include <string_view>

// The one text-to-integer conversion: meter fields, the impedance and the
// integer lines of the settings file. Throws Conversion_Error
// "\"<text>\" is an invalid integer".
std::int32_t Parse_Integer(std::string_view text);
