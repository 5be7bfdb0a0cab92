#pragma once

#include <QString>
#include <cstddef>
#include <string>

// Bytes from outside (a meter chunk, a message quoting one) as the windows
// show them: valid UTF-8 as its characters, any other byte as the Latin-1
// character of its code, but cut short past `limit` bytes with "..." so an
// absurdly long input cannot freeze a window while it is laid out. Only what
// is shown is shortened, never the stored data.
constexpr std::size_t Display_Limit = 512;

std::string Shorten_For_Display(const std::string& bytes, std::size_t limit = Display_Limit);
QString Display_Text(const std::string& bytes, std::size_t limit = Display_Limit);
