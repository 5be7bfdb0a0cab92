// Any bytes a HiSLIP client may send, read as the server reads them: a
// header, then its payload. A header the parser takes is the one the
// encoder makes of its fields, and a payload is never read past the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "remote/core/hislip_message.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (input.size() >= Hislip_Header::Size) {
        const Hislip_Header header = Parse_Hislip_Header(input.substr(0, Hislip_Header::Size));
        if (!header.well_formed) {
            Fuzz_Check(input.substr(0, 2) != "HS", "a header with \"HS\" called malformed");
            break;
        }
        input.remove_prefix(Hislip_Header::Size);
        const bool whole = header.length <= input.size();
        const std::string_view payload = input.substr(0, whole ? static_cast<std::size_t>(header.length) : 0);
        if (whole) {
            const std::string again = Hislip_Message(header.type, header.control, header.parameter, payload);
            const Hislip_Header reread = Parse_Hislip_Header(again);
            Fuzz_Check(reread.well_formed && reread.type == header.type && reread.control == header.control &&
                           reread.parameter == header.parameter && reread.length == header.length,
                       "a header that does not survive its own encoding");
            Fuzz_Check(again.size() == Hislip_Header::Size + payload.size(), "a message of the wrong size");
        }
        if (!whole)
            break;
        input.remove_prefix(payload.size());
    }
    if (input.size() < Hislip_Header::Size)
        Fuzz_Check(!Parse_Hislip_Header(input).well_formed, "a header read from fewer than 16 bytes");
    return 0;
}
