#pragma once

#include <cstdint>
#include <string_view>

// Takes the count (before the first ",") and the one range character after it
// out of a chunk. The count is stored before the range is converted, so when
// only the range fails the new count stays; on any failure Conversion_Error
// propagates and the fields not yet converted keep their old values.
void Parse_Meter_Chunk(std::string_view chunk, std::int32_t& adc_value, std::int32_t& range_value);
