#pragma once

#include <cstddef>
#include <string>

// Bytes from outside (a meter chunk, a message quoting one) are cut short past
// `limit` bytes with "..." before a window shows them, so an absurdly long
// input cannot freeze a window while it is laid out. Only what is shown is
// shortened, never the stored data.
constexpr std::size_t Display_Limit = 512;

// The cut never splits a UTF-8 character.
std::string Shorten_For_Display(const std::string& bytes, std::size_t limit = Display_Limit);
