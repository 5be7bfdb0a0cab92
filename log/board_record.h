#pragma once

#include <cstdint>
#include <string_view>

// The one form of line the meter's interface board sends: the ADC count in
// decimal, as its 16-bit converter gives it (-32768 to 32767, no leading
// zeros, no sign but "-"), a comma, the range digit 0 to 9, and the line end.
// The window takes more (a chunk is parsed loosely, a second range digit is
// ignored), but a logger that frames lines itself takes only this form, so a
// garbled or glued line is never read as a reading.
//
// record: one framed line, its line end included. True and both numbers set
// when it is of that form.
bool Read_Board_Record(std::string_view record, std::int32_t& adc_value, std::int32_t& range_value);

// What a line that is not of that form lacks, for the message.
extern const char* const Board_Record_Form;
