#include "app/core/shortened_text.h"

std::string Shorten_For_Display(const std::string& bytes, std::size_t limit)
{
    if (bytes.size() <= limit)
        return bytes;
    // A cut inside a character would show its first bytes as stray signs.
    std::size_t cut = limit;
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    if ((static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        cut = limit;
    return bytes.substr(0, cut) + "...";
}
