/*
 * Works on ASCII ranges alone, so bytes from 0x80 up are left unchanged and match only themselves.
 */
#include "app/core/ascii_text.h"

char Ascii_Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Equals_Any_Case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Ascii_Lower(a[i]) != Ascii_Lower(b[i]))
            return false;
    return true;
}

int Hex_Digit_Value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // 'c' is worth 2 + 10 = 12.
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
