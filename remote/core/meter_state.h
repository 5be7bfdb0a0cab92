#pragma once

#include "remote/core/published_reading.h"

// What a remote client is told of the meter: its port not opened yet, open
// with readings coming, open and silent, or gone (unplugged, port closed).
enum class Meter_State { Not_Connected, Connected, Silent, Gone };

// A meter that is there and has sent nothing for this long is silent, and
// its latest reading stale.
inline constexpr double Stale_After_Seconds = 3.0;

// The state at `now_unix_seconds` of the real-time clock.
Meter_State Meter_State_Of(const Publisher_Summary& summary, double now_unix_seconds);

// "not connected", "connected", "silent", "gone".
const char* Meter_State_Text(Meter_State state);

// Seconds since the epoch of the real-time clock, the clock readings are
// stamped with.
double Unix_Seconds_Now();
