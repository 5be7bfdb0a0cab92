#pragma once

#include <string>
#include <string_view>

#include "measure/core/readouts.h"
#include "output/core/date_time.h"

// One reading as a JSON object, as oscarel-log's JSON lines and the HTTP
// stream of readings give it (no line end):
// {"time":"2025-12-14T09:05:07.123+01:00","volts":0.12346,"dBV":-18.17,
//  "dBm":-5.16,"dBr":-5.16,"count":19753,"range":3,"calibrated":false,
//  "impedance":50,"zero_dBm":0}
// with the numbers spelled as the readouts spell them; a value that is not
// finite ("Nan", "+Inf", "-Inf") is null. The last three say what the
// reading was converted with: the calibration, Z for dBm, the dBr zero.
std::string Reading_Json(const Readouts& readouts, const Readout_Inputs& inputs, const Local_Time& time);

// "2025-12-14T09:05:07.123+01:00"
std::string Iso_8601_Time(const Local_Time& t);

// A readout's number as a JSON number ("+6.23" -> "6.23"), or "null" for a
// text that is no finite number.
std::string Json_Number(std::string_view readout_number);

// The text as a JSON string, quotes included.
std::string Json_String(std::string_view text);
