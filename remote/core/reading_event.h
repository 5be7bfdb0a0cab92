#pragma once

#include <chrono>
#include <string>

#include "remote/core/published_reading.h"

// The latest reading as the HTTP clients get it, one JSON object: the fields
// of oscarel-log's JSON lines, then "readouts", the four texts as the window
// shows them ("0.12346 V", "-18.17 dBV", ...), "meter", the meter's state
// ("connected", "silent", "gone"), and "age", the reading's age in seconds
// at `now`. Only for a summary with a reading.
std::string Reading_Event_Json(const Publisher_Summary& summary, std::chrono::steady_clock::time_point now);

// {"meter":"gone"}: the meter's state alone.
std::string Meter_Event_Json(const Publisher_Summary& summary, std::chrono::steady_clock::time_point now);
