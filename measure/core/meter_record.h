#pragma once

#include <cstdint>
#include <string_view>

// Takes the count (before the first ",") and the one range character after it
// out of a chunk. The count is stored before the range is converted, so when
// only the range fails the new count stays; on any failure Conversion_Error
// propagates and the fields not yet converted keep their old values.
void Parse_Meter_Chunk(std::string_view chunk, std::int32_t& adc_value, std::int32_t& range_value);

// The chunk to take the reading from. A chunk holding several whole records
// (each ends with LF) piled up while the passes waited: the newest whole one
// is the reading of now. Any other chunk, a single record or part of one,
// comes back unchanged.
std::string_view Newest_Whole_Record(std::string_view chunk);
