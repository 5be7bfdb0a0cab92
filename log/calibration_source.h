#pragma once

#include <cstdint>
#include <string>

#include "log/log_options.h"

// What the settings file gives a run: the calibration in use and the meter
// port of line 4, taken by the window's own rules.
struct Calibration_Source {
    bool calibrated = false;
    double cal_m = 0.0;
    double cal_b = 0.0;
    std::int32_t cal_range = 0;
    std::string meter_port;  // empty when the file names none
    bool file_read = false;  // the file could be read at all
    // Why the file cannot be read or does not read as the window reads it
    // (the line named); empty when it reads.
    std::string fault;
    std::string description;  // the one line on stderr: which calibration, and why
};

// Reads the settings file named by the options (never writes it). As in the
// window: a file that cannot be read means no calibration; a line that does
// not convert stops the reading there and leaves the run uncalibrated, even
// when a slope was read before it; otherwise a slope other than 0 (NaN
// included) is a calibration.
Calibration_Source Load_Calibration(const Log_Options& options);
