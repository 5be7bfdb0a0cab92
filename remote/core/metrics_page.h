#pragma once

#include <string>

#include "remote/core/published_reading.h"

// The Prometheus text exposition of a program's readings: gauges of the
// latest reading in volts, dBV, dBm and dBr with the digits the window
// shows, the impedance, dBr zero and calibration in force, the count and
// range, the reading's time and whether the meter is there; counters of the
// records read and not understood. Before the first reading only the
// counters and the meter's presence are given.
std::string Metrics_Page(const Publisher_Summary& summary);
