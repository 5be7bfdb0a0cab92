#include "app/core/utf8_sequence.h"

namespace {

// The well-formed lead bytes: the sequence's length and the range its second
// byte must fall in, which rules out overlong forms, surrogates and code
// points past U+10FFFF. Later bytes are always 80..BF.
struct Lead_Bytes {
    unsigned char first_low;
    unsigned char first_high;
    std::size_t length;
    unsigned char second_low;
    unsigned char second_high;
};

constexpr Lead_Bytes Leads[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},
    {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

}  // namespace

std::size_t Utf8_Sequence_Length(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80)
        return 1;
    for (const Lead_Bytes& lead : Leads) {
        if (first < lead.first_low || first > lead.first_high)
            continue;
        if (bytes.size() < lead.length || byte(1) < lead.second_low || byte(1) > lead.second_high)
            return 0;
        for (std::size_t i = 2; i < lead.length; ++i)
            if (byte(i) < 0x80 || byte(i) > 0xBF)
                return 0;
        return lead.length;
    }
    return 0;
}
