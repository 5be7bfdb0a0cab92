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

// The one form of line the meter's interface board sends: the ADC count in
// decimal, as its 16-bit converter gives it (-32768 to 32767, no leading
// zeros, no sign but "-"), a comma, the range digit 0 to 9, and the line end.
// The window takes more (a chunk is parsed loosely, a second range digit is
// ignored), but a logger that frames lines itself takes only this form, so a
// garbled or glued line is never read as a reading.
//
// record: one framed line, its line end included. True and both numbers set
// when it is of that form.
bool Read_Meter_Record(std::string_view record, std::int32_t& adc_value, std::int32_t& range_value);

// What a line that is not of that form lacks, for the message.
extern const char* const Meter_Record_Form;
