#pragma once

#include <cstdint>
#include <string>

#include "log/log_options.h"
#include "measure/core/readouts.h"
#include "output/core/date_time.h"
#include "output/core/reading_json.h"

// One output line for a reading, line end included. csv: the data file's
// line, built by the same function the window uses; jsonl: the reading's
// JSON object (output/core/reading_json.h) and, beyond the reading,
// "averaged" (records per line, with --average), "offset_dB" (with
// --offset), "limit" (with --limits).
struct Line_Extras {
    std::int64_t averaged = 0;
    bool offset_given = false;
    double offset_db = 0.0;
    const char* limit = nullptr;
};

std::string Format_Log_Line(Line_Format format, const Readouts& readouts, const Readout_Inputs& inputs,
                            const Local_Time& now, const Line_Extras& extras = {});
