#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One line of a data file as the meter program writes it:
//   volts,dBV,dBm,dBr,count,range,date-time
// for example "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07".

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
// meter program writes, but for two forms of the date and time that others
// write: a day or month with a leading zero ("05-01-26"), and midnight with
// its time ("1-1-26 00:00:00"). A two-digit year yy is 20yy; a date alone is
// midnight.
std::optional<Data_Line> Parse_Data_Line(std::string_view line);
// The same check, converting only the value of `only` (the other three are
// left 0): for reading big files into a series.
std::optional<Data_Line> Parse_Data_Line(std::string_view line, Quantity only);

double Value_Of(const Data_Line& line, Quantity quantity);
const char* Quantity_Name(Quantity quantity);  // "Volts" "dBV" "dBm" "dBr"

// The line's own text again, without a line end. For a line in whole
// seconds of 2000-2099 with 0 to 8 volts decimals, Parse(Format(x)) == x;
// for every line Parse accepts whose volts have at most 15 digits (all
// that the readouts give) and whose date and time are in the meter
// program's own form, Format(Parse(text)) == text.
std::string Format_Data_Line(const Data_Line& line);
