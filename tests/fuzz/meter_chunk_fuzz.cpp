// Any chunk the meter line can deliver: Parse_Meter_Chunk either stores a
// count and a range digit, or fails with the invalid-integer message quoting
// one of the two fields as they were cut out of the chunk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/conversion_error.h"
#include "measure/core/meter_record.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view chunk(reinterpret_cast<const char*>(data), size);
    // A range that no chunk converts to: tells whether a failed chunk wrote it.
    constexpr std::int32_t Untouched = -1;
    std::int32_t adc_value = 0;
    std::int32_t range_value = Untouched;
    try {
        Parse_Meter_Chunk(chunk, adc_value, range_value);
    } catch (const Conversion_Error& error) {
        const std::string& message = error.Message();
        const std::string_view ending = "\" is an invalid integer";
        Fuzz_Check(message.size() >= 1 + ending.size() && message.front() == '"' &&
                       std::string_view(message).substr(message.size() - ending.size()) == ending,
                   "not the invalid-integer message: " + message);
        const std::string_view quoted = std::string_view(message).substr(1, message.size() - 1 - ending.size());
        // The count is all before the first comma; the range the one character after it.
        const std::size_t comma = chunk.find(',');
        const std::string_view count_text = comma == std::string_view::npos ? "" : chunk.substr(0, comma);
        const std::string_view range_text = comma == std::string_view::npos ? "" : chunk.substr(comma + 1, 1);
        Fuzz_Check(quoted == count_text || quoted == range_text, "the message quotes neither field");
        Fuzz_Check(range_value == Untouched, "a failed chunk stored a range");
        return 0;
    }
    Fuzz_Check(chunk.find(',') != std::string_view::npos, "a chunk without a comma converted");
    Fuzz_Check(range_value >= 0 && range_value <= 9, "the range is not one digit");
    return 0;
}
