/*
 * Collects digits in a buffer from the lowest up, then appends them in reverse; the sign is
 * dropped.
 */
#include "app/core/padded_digits.h"

void Append_Padded(std::string& text, long long value, int width)
{
    // Negated as unsigned, because the magnitude of the lowest long long does not fit its own
    // type.
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    char digits[24];
    int n = 0;
    // Zero still gets one digit; 7 at width 2 gives "07".
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0 || (n < width && n < static_cast<int>(sizeof digits)));
    while (n > 0)
        text += digits[--n];
}

void Append_Fields(std::string& text, std::initializer_list<Padded_Field> fields)
{
    for (const Padded_Field& field : fields) {
        if (field.separator != '\0')
            text += field.separator;
        Append_Padded(text, field.value, field.width);
    }
}
