#pragma once

#include <chrono>
#include <string>

#include "remote/core/instrument_identity.h"
#include "remote/core/published_reading.h"

// The Prometheus text exposition of a program's readings: gauges of the
// latest reading in volts, dBV, dBm and dBr with the digits the window
// shows, the impedance, dBr zero and calibration in force, the count and
// range, the reading's time and age, whether the meter is there and whether
// the reading is fresh (Is_Fresh) at `now`; counters of the records read and
// not understood. Before the first reading only the counters and the states
// are given.
// `identity` names the bench in oscarel_info.
std::string Metrics_Page(const Publisher_Summary& summary, std::chrono::steady_clock::time_point now,
                         const Instrument_Identity& identity);
