#pragma once

// An attenuator or coupler in front of the meter: the level at its input is
// the level the meter reads times 10^(dB/20), so that every dB value reads
// dB higher; the calibration is that of the meter and does not change.
// Offsets the meter can stand: -200 to 200 dB.
inline constexpr double Most_Level_Offset_dB = 200.0;

double Offset_Volts(double volts, double offset_db);
