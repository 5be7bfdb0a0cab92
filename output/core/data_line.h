#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "measure/core/readouts.h"
#include "output/core/date_time.h"

// The data line: one reading as the data file, the transfer port, the
// clipboard and oscarel-log's csv carry it, and as oscarel-trend reads it:
//   volts,dBV,dBm,dBr,count,range,date-time
// for example "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07".

// The names of the first six fields, as the header line and oscarel-log's
// JSON give them.
inline constexpr std::array<std::string_view, 6> Data_Line_Field_Names = {"volts", "dBV",   "dBm",
                                                                          "dBr",   "count", "range"};
// The line naming the fields, without a line end.
inline constexpr std::string_view Data_Line_Header = "volts,dBV,dBm,dBr,count,range,date time";

// The line for readouts as the labels show them, a count, a range and a
// time; no line end. The record is built from the captions, so it carries
// the digits the user sees.
std::string Build_Output_Record(const Readout_Texts& captions, std::int32_t adc_value, std::int32_t range_value,
                                const Local_Time& now);

enum class Quantity { Volts, dBV, dBm, dBr };

struct Data_Line {
    std::int64_t time_ms = 0;                     // naive civil time, ms since 1970-01-01 00:00 (no zone, no DST)
    double volts = 0, dbv = 0, dbm = 0, dbr = 0;  // NaN and infinities as the file writes them
    std::int32_t count = 0;
    std::int32_t range = 0;
    // Decimals of the volts text (0..8). Usually 8 - range, but a reading
    // can carry another record's range, so it is kept to write the text back.
    std::int32_t volts_decimals = 2;
};

// One line without its line end; nullopt when it is not exactly a line the
// meter program writes. A two-digit year yy is 20yy; a date alone is midnight.
std::optional<Data_Line> Parse_Data_Line(std::string_view line);
// The same check, converting only the value of `only` (the other three are
// left 0): for reading big files into a series.
std::optional<Data_Line> Parse_Data_Line(std::string_view line, Quantity only);

double Value_Of(const Data_Line& line, Quantity quantity);
const char* Quantity_Name(Quantity quantity);  // "Volts" "dBV" "dBm" "dBr"

// The line's own text again, without a line end, spelled as
// Build_Output_Record spells it. For a line in whole
// seconds of 2000-2099 with 0 to 8 volts decimals, Parse(Format(x)) == x;
// for every line Parse accepts whose volts have at most 15 digits (all
// that the readouts give), Format(Parse(text)) == text.
std::string Format_Data_Line(const Data_Line& line);
