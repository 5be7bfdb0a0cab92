// Any text given to Parse_Integer: a 32-bit value whose integer text reads
// back to it, or the invalid-integer message quoting the whole text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/conversion_error.h"
#include "app/core/number_parse.h"
#include "app/core/number_text.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::int32_t value = 0;
    try {
        value = Parse_Integer(text);
    } catch (const Conversion_Error& error) {
        Fuzz_Check(error.Message() == "\"" + text + "\" is an invalid integer", "not the whole text quoted");
        return 0;
    }
    Fuzz_Check(text.size() <= 255, "a text of more than 255 characters converted");
    Fuzz_Check(Parse_Integer(Format_Integer(value)) == value, "the integer text does not read back");
    // Leading blanks are ignored, whatever follows them.
    if (text.size() < 255)
        Fuzz_Check(Parse_Integer("\t" + text) == value, "a leading tab changed the value");
    return 0;
}
