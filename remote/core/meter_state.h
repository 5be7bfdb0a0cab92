#pragma once

#include <chrono>

#include "remote/core/published_reading.h"

// What a remote client is told of the meter: its port not opened yet; open,
// its latest reading fresh; open and silent (the reading stale); or gone
// (unplugged, the port closed).
enum class Meter_State { Not_Connected, Connected, Silent, Gone };

// By the one freshness rule of the readings (Is_Fresh).
Meter_State Meter_State_Of(const Publisher_Summary& summary, std::chrono::steady_clock::time_point now);

// "not connected", "connected", "silent", "gone".
const char* Meter_State_Text(Meter_State state);
