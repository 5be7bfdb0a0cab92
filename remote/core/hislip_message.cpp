/*
 * Turns HiSLIP headers from bytes into fields and back, most significant byte first both ways.
 */
#include "remote/core/hislip_message.h"

namespace {

// Shifts in a byte at a time: 01 02 gives 1 << 8 | 2 = 258. Without the unsigned cast, a byte from
// 0x80 up could be sign-extended over those before it.
std::uint64_t Big_Endian(std::string_view bytes)
{
    std::uint64_t value = 0;
    for (const char c : bytes)
        value = value << 8 | static_cast<unsigned char>(c);
    return value;
}

}  // namespace

Hislip_Header Parse_Hislip_Header(std::string_view bytes)
{
    Hislip_Header header;
    // Too few bytes give the default header, which is not well formed.
    if (bytes.size() < Hislip_Header::Size)
        return header;
    header.well_formed = bytes[0] == 'H' && bytes[1] == 'S';
    header.type = static_cast<std::uint8_t>(bytes[2]);
    header.control = static_cast<std::uint8_t>(bytes[3]);
    header.parameter = static_cast<std::uint32_t>(Big_Endian(bytes.substr(4, 4)));
    header.length = Big_Endian(bytes.substr(8, 8));
    return header;
}

std::string Hislip_Message(std::uint8_t type, std::uint8_t control, std::uint32_t parameter, std::string_view payload)
{
    std::string bytes = {'H', 'S', static_cast<char>(type), static_cast<char>(control)};
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>(parameter >> shift);
    // Made 64 bits wide, as the shift by 56 needs.
    const std::uint64_t length = payload.size();
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes += static_cast<char>(length >> shift);
    bytes.append(payload);
    return bytes;
}
