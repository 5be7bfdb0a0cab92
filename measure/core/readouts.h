#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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

// The four readout texts in the window's order: the captions as the labels
// show them ("0.12346 V", "-18.17 dBV", "-5.16 dBm", "-5.16 dBr"), or the
// numbers in them ("0.12346", "-18.17", "+19.24").
struct Readout_Texts {
    std::string volts;
    std::string dbv;
    std::string dbm;
    std::string dbr;
};

// The units the captions end in, after one space.
inline constexpr std::string_view Volts_Unit = " V";
inline constexpr std::string_view dBV_Unit = " dBV";
inline constexpr std::string_view dBm_Unit = " dBm";
inline constexpr std::string_view dBr_Unit = " dBr";

struct Readouts {
    double volts = 0.0;
    Readout_Texts captions;
};

// The volts' decimals on a range, as Format_Fixed takes them: 8 on range 0
// down to 0 on range 8, and -1 (which it writes as 2) on range 9.
int Volts_Decimals(std::int32_t range);

// A dB value with 2 decimals and its sign: "+" before every text that does
// not begin with "-" ("+3.52", "+0.00", "+Nan", "++Inf", "-18.17", "-Inf").
std::string Decibel_Text(double value);
std::string Decibel_Text(long double value);

// The numbers of the captions without their units, signs as shown. A
// caption shorter than its unit (never shown, but cheap to survive) gives
// an empty text.
Readout_Texts Values_Of(const Readout_Texts& captions);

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
