#pragma once

#include <optional>
#include <string_view>

#include "output/core/data_line.h"

// A line of the JSON lines oscarel-log writes (--format jsonl), one object:
//   {"time":"2025-12-14T09:05:07.123+01:00","volts":0.12346,"dBV":-18.17,
//    "dBm":-5.16,"dBr":-5.16,"count":19753,"range":3,...}
// The time is the local time it states, to the millisecond (its zone is the
// offset from UTC at that moment); a value written null, which the logger
// gives a value that is no finite number, is not-a-number. Members of other
// names are passed over; each of the seven must be there once. nullopt for
// anything else. With `only`, the other three values are left 0.
std::optional<Data_Line> Parse_Jsonl_Line(std::string_view line, std::optional<Quantity> only = std::nullopt);

// What a line of a file the loggers write holds.
enum class Logged_Line {
    Reading,  // a data line or a JSON line, put in `reading`
    Header,   // the line naming the fields that --header writes at the top
    Unknown,  // none of them: a line to skip and count
};
Logged_Line Read_Logged_Line(std::string_view line, std::optional<Quantity> only, Data_Line& reading);
// The same for a line that is known to be no data line.
Logged_Line Read_Other_Logged_Line(std::string_view line, std::optional<Quantity> only, Data_Line& reading);
