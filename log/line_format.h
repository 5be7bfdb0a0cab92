#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "log/log_options.h"
#include "measure/core/readouts.h"
#include "output/core/date_time.h"

// One output line for a reading, line end included.
// csv: the data file's line, built by the same function the window uses.
// jsonl: {"time":"2025-12-14T09:05:07.123+01:00","volts":0.12346,"dBV":-18.17,
//         "dBm":-5.16,"dBr":-5.16,"count":19753,"range":3,"calibrated":false,
//         "impedance":50,"zero_dBm":0}
// with the numbers spelled as the readouts spell them; a value that is not
// finite ("Nan", "+Inf", "-Inf") is null. The last three say what the
// reading was converted with: the calibration, Z for dBm, the dBr zero.
// What a line says beyond the reading, in jsonl: "averaged" (records per
// line, with --average), "offset_dB" (with --offset), "limit" (with --limits).
struct Line_Extras {
    std::int64_t averaged = 0;
    bool offset_given = false;
    double offset_db = 0.0;
    const char* limit = nullptr;
};

std::string Format_Log_Line(Line_Format format, const Readouts& readouts, const Readout_Inputs& inputs,
                            const Local_Time& now, const Line_Extras& extras = {});

// "2025-12-14T09:05:07.123+01:00"
std::string Iso_8601_Time(const Local_Time& t);

// A readout's number as a JSON number ("+6.23" -> "6.23"), or "null" for a
// text that is no finite number.
std::string Json_Number(std::string_view readout_number);
