#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The 16-byte header of every HiSLIP message: "HS", the message type, the
// control code, a 32-bit parameter and a 64-bit payload length, big-endian.
struct Hislip_Header {
    static constexpr std::size_t Size = 16;
    std::uint8_t type = 0;
    std::uint8_t control = 0;
    std::uint32_t parameter = 0;
    std::uint64_t length = 0;
    bool well_formed = false;  // it began with "HS"
};

// The header of `bytes`, which holds Hislip_Header::Size of them.
Hislip_Header Parse_Hislip_Header(std::string_view bytes);

// A whole message: header and payload.
std::string Hislip_Message(std::uint8_t type, std::uint8_t control, std::uint32_t parameter,
                           std::string_view payload = {});
