#pragma once

#include <string>
#include <string_view>

// Control texts of the stand-in tools carry arbitrary bytes on one line:
// \r \n \t \\ and \xHH (two hex digits) are the only escapes.

// Printable ASCII stays as it is; everything else is written as an escape.
std::string Escape_Text(std::string_view bytes);

// The bytes an escaped text stands for. Throws std::invalid_argument on an
// unknown escape or a \x without two hex digits.
std::string Unescape_Text(std::string_view text);
