#pragma once

#include <initializer_list>
#include <string>

// Dates, times and fixed-width numbers in the texts written by hand, since
// strftime and streams would follow the user's locale.

// The decimal digits of |value|, with leading zeros up to `width` digits.
void Append_Padded(std::string& text, long long value, int width);

// One number of a run such as "2026-12-16T07:30:00": its separator before it
// ('\0' for none), its value and its least number of digits.
struct Padded_Field {
    char separator;
    long long value;
    int width;
};

void Append_Fields(std::string& text, std::initializer_list<Padded_Field> fields);
