#pragma once

#include <array>
#include <cstdint>
#include <string>

// The impedances dBm can be taken into, in ohms, as the window lists them.
inline constexpr std::array<const char*, 14> Impedance_Choices = {"50",  "75",  "93",  "110",  "124",  "135",  "150",
                                                                  "300", "600", "900", "1000", "1200", "5000", "10000"};

struct Readout_Inputs {
    std::int32_t adc_value = 0;
    std::int32_t range_value = 0;
    bool calibrated = false;
    double cal_m = 0.0;
    double cal_b = 0.0;
    std::int32_t cal_range = 0;
    std::int32_t impedance = 50;  // ohms
    double zero_dbm = 0.0;
};

// Volts and the four readout texts exactly as the labels show them, e.g.
// "0.12346 V", "-18.17 dBV", "-5.16 dBm", "-5.16 dBr".
struct Readouts {
    double volts = 0.0;
    std::string volts_text;
    std::string dbv_text;
    std::string dbm_text;
    std::string dbr_text;
};

// Never fails: infinities and not-a-numbers pass through to their texts.
Readouts Compute_Readouts(const Readout_Inputs& in);

// The voltage alone, step 1 of Compute_Readouts.
double Volts_Of(const Readout_Inputs& in);

// The texts of a voltage that did not come from one record (a mean, or one
// corrected for an attenuator), spelled as the window spells a reading of
// that voltage on `range_value`.
Readouts Readouts_Of_Volts(double volts, std::int32_t range_value, std::int32_t impedance, double zero_dbm);

// The dBm of the given voltage into the impedance, rounded to double: the
// value "Set Zero dBr" takes as 0 dBr.
double Compute_Zero_dBm(double volts, std::int32_t impedance);
