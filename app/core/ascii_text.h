#pragma once

#include <string_view>

// Plain ASCII character rules: the user's locale must not change which texts
// match or what a digit is worth.

constexpr bool Is_Digit(char c)
{
    return c >= '0' && c <= '9';
}

char Ascii_Lower(char c);

// The two texts are the same but for the case of ASCII letters.
bool Equals_Any_Case(std::string_view a, std::string_view b);

// 0..15 for 0-9, a-f and A-F; -1 for any other character.
int Hex_Digit_Value(char c);
