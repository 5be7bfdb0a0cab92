#include "measure/core/readouts.h"

#include "app/core/number_parse.h"
#include "app/core/number_text.h"
#include "measure/core/extended_math.h"

#include <algorithm>
#include <climits>

namespace {

// 2.048 V full scale on range 4 and the 1 mW reference of dBm, as the
// nearest extended values: the dB texts depend on their last bits.
constexpr long double Full_Scale_Volts = 2.048L;
constexpr long double Milliwatt = 0.001L;

// Range digits and the calibration range come from the meter and the
// settings file; differences of them are taken in 64 bits so an absurd
// stored value cannot overflow, and clamped only where an int is needed.
int Clamp_To_Int(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

double Uncalibrated_Volts(const Readout_Inputs& in)
{
    const double q = static_cast<double>(in.adc_value) / 32767.0;
    const long double scaled = static_cast<long double>(q) * Full_Scale_Volts;
    const int exponent = Clamp_To_Int(4LL - in.range_value);
    return static_cast<double>(scaled / Power_Of_Ten(exponent));
}

// The calibration line gives the reading on the meter's own display, which
// is in microvolts on range 0, millivolts on ranges 1 to 3, volts on 4 to 6
// and kilovolts on 7 to 9. 10^k undoes the calibration range's place within
// its group of three, so that on that range Volts is the display's value in
// its unit, and each range step away scales it by ten.
double Calibrated_Volts(const Readout_Inputs& in)
{
    double t = static_cast<double>(in.adc_value) * in.cal_m;
    t = t + in.cal_b;
    // C++ % truncates toward zero, which is the remainder the scale expects.
    const long long k = 2LL - ((static_cast<long long>(in.cal_range) + 2LL) % 3LL);
    const long double micro = Power_Of_Ten(static_cast<int>(k)) * static_cast<long double>(t);
    const int exponent = Clamp_To_Int(6LL - in.range_value);
    return static_cast<double>(micro / Power_Of_Ten(exponent));
}

long double Extended_dBm(double volts, std::int32_t impedance)
{
    const long double v = volts;
    long double s = v * v;
    s = s / static_cast<long double>(impedance);
    s = s / Milliwatt;
    return 10.0L * Log10_Extended(s);
}

std::string With_Decibel_Sign(std::string fixed)
{
    if (fixed.empty() || fixed.front() != '-') {
        fixed.insert(fixed.begin(), '+');
    }
    return fixed;
}

std::string Without_Unit(const std::string& caption, std::string_view unit)
{
    if (caption.size() <= unit.size()) {
        return std::string();
    }
    return caption.substr(0, caption.size() - unit.size());
}

}  // namespace

int Volts_Decimals(std::int32_t range)
{
    return Clamp_To_Int(8LL - range);
}

std::string Decibel_Text(double value)
{
    return With_Decibel_Sign(Format_Fixed(value, 2));
}

std::string Decibel_Text(long double value)
{
    return With_Decibel_Sign(Format_Fixed(value, 2));
}

Readout_Texts Values_Of(const Readout_Texts& captions)
{
    return Readout_Texts{Without_Unit(captions.volts, Volts_Unit), Without_Unit(captions.dbv, dBV_Unit),
                         Without_Unit(captions.dbm, dBm_Unit), Without_Unit(captions.dbr, dBr_Unit)};
}

double Volts_Of(const Readout_Inputs& in)
{
    return in.calibrated ? Calibrated_Volts(in) : Uncalibrated_Volts(in);
}

Readouts Compute_Readouts(const Readout_Inputs& in)
{
    return Readouts_Of_Volts(Volts_Of(in), in.range_value, in.impedance, in.zero_dbm);
}

Readouts Readouts_Of_Volts(double volts, std::int32_t range_value, std::int32_t impedance, double zero_dbm)
{
    Readouts out;
    out.volts = volts;

    out.captions.volts = Format_Fixed(out.volts, Volts_Decimals(range_value)) + std::string(Volts_Unit);

    const long double dbv = 20.0L * Log10_Extended(static_cast<long double>(out.volts));
    out.captions.dbv = Decibel_Text(dbv) + std::string(dBV_Unit);

    const std::string dbm = Format_Fixed(Extended_dBm(out.volts, impedance), 2);
    out.captions.dbm = With_Decibel_Sign(dbm) + std::string(dBm_Unit);

    // dBr is reckoned from the dBm as shown, so the two readouts never
    // disagree in their last digit. A fixed text always parses back,
    // "Nan" and "+Inf"/"-Inf" included.
    const long double dbr = Parse_Float(dbm) - static_cast<long double>(zero_dbm);
    out.captions.dbr = Decibel_Text(dbr) + std::string(dBr_Unit);
    return out;
}

double Compute_Zero_dBm(double volts, std::int32_t impedance)
{
    return static_cast<double>(Extended_dBm(volts, impedance));
}
