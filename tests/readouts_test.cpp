/*
 * Checks the conversion of a raw count, a range and an impedance into volts, dBV, dBm and dBr,
 * both as a number and as the texts shown. Small builders fill a Readout_Inputs, Compute_Readouts
 * turns it into a Readouts, and Expect_Texts compares its four captions with a row of a table.
 * Calibrated inputs take a straight line of slope and offset in place of the fixed scale. The zero
 * tests feed the result of Compute_Zero_dBm back in as the zero_dbm of a later pass. The last
 * tests take the long double helpers Power_Of_Ten and Log10_Extended by themselves.
 */
#include "measure/core/extended_math.h"
#include "measure/core/readouts.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct Expected_Texts {
    const char* volts;
    const char* dbv;
    const char* dbm;
    const char* dbr;
};

void Expect_Texts(const Readouts& r, const Expected_Texts& want)
{
    EXPECT_EQ(r.captions.volts, want.volts);
    EXPECT_EQ(r.captions.dbv, want.dbv);
    EXPECT_EQ(r.captions.dbm, want.dbm);
    EXPECT_EQ(r.captions.dbr, want.dbr);
}

// Leaves calibration and zero_dbm at their defaults; a test that needs a zero sets it on the
// result. The fixed scale is count / 32767 * 2.048 V on range 4, so 19753 on range 3, a decade
// lower, gives 0.12346 V.
Readout_Inputs Uncalibrated(std::int32_t adc, std::int32_t range, std::int32_t impedance = 50)
{
    Readout_Inputs in;
    in.adc_value = adc;
    in.range_value = range;
    in.impedance = impedance;
    return in;
}

Readout_Inputs Calibrated(std::int32_t adc, std::int32_t range, double m, double b, std::int32_t cal_range)
{
    Readout_Inputs in = Uncalibrated(adc, range);
    in.calibrated = true;
    in.cal_m = m;
    in.cal_b = b;
    in.cal_range = cal_range;
    return in;
}

struct Edge_Case {
    std::int32_t adc;
    std::int32_t range;
    std::int32_t impedance;
    Expected_Texts texts;
};

// Uncalibrated, Zero_dBm 0. Covers every range group, a non-default
// impedance, a dBV that rounds to minus zero, zero and a negative count.
const Edge_Case Edge_Cases[] = {
    {19753, 3, 50, {"0.12346 V", "-18.17 dBV", "-5.16 dBm", "-5.16 dBr"}},
    {32767, 4, 50, {"2.0480 V", "+6.23 dBV", "+19.24 dBm", "+19.24 dBr"}},
    {16384, 4, 75, {"1.0240 V", "+0.21 dBV", "+11.46 dBm", "+11.46 dBr"}},
    {15999, 4, 50, {"1.0000 V", "+0.00 dBV", "+13.01 dBm", "+13.01 dBr"}},
    {12345, 0, 600, {"0.00007716 V", "-82.25 dBV", "-80.03 dBm", "-80.03 dBr"}},
    {12345, 8, 50, {"7716 V", "+77.75 dBV", "+90.76 dBm", "+90.76 dBr"}},
    {12345, 9, 50, {"77158.60 V", "+97.75 dBV", "+110.76 dBm", "+110.76 dBr"}},
    {0, 4, 50, {"0.0000 V", "-Inf dBV", "-Inf dBm", "-Inf dBr"}},
    {-1000, 4, 50, {"-0.0625 V", "+Nan dBV", "-11.07 dBm", "-11.07 dBr"}},
};

// The trace names the row, since a failure inside Expect_Texts would otherwise point at the same
// four lines for every row. Count 15999 is 0.99997 V, whose dBV of about -0.0003 must come out as
// +0.00.
void Expect_Edge_Cases()
{
    for (const Edge_Case& c : Edge_Cases) {
        SCOPED_TRACE("ADC " + std::to_string(c.adc) + ", range " + std::to_string(c.range) + ", Z " +
                     std::to_string(c.impedance));
        Expect_Texts(Compute_Readouts(Uncalibrated(c.adc, c.range, c.impedance)), c.texts);
    }
}

TEST(Compute_Readouts, Edge_Case_Table)
{
    Expect_Edge_Cases();
}

// The process takes its locale from the environment; a decimal comma there
// must not reach any readout.
TEST(Compute_Readouts, Edge_Case_Table_Under_Decimal_Comma_Locale)
{
    // Copied into a string because the next setlocale call may overwrite the text returned here.
    // If the assertion below fails, the locale is unchanged and there is nothing to restore.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale must be installed for this test";
    Expect_Edge_Cases();
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(Compute_Readouts, Volts_Value_Matches_Scale)
{
    // Full scale on range 4 is 2.048 V, one decade per range step.
    EXPECT_DOUBLE_EQ(Compute_Readouts(Uncalibrated(32767, 4)).volts, 2.048);
    EXPECT_DOUBLE_EQ(Compute_Readouts(Uncalibrated(32767, 0)).volts, 2.048e-4);
    EXPECT_DOUBLE_EQ(Compute_Readouts(Uncalibrated(32767, 9)).volts, 2.048e5);
    EXPECT_EQ(Compute_Readouts(Uncalibrated(0, 4)).volts, 0.0);
}

TEST(Compute_Readouts, Range_Nine_Volts_Text_Has_Two_Decimals)
{
    EXPECT_EQ(Compute_Readouts(Uncalibrated(32767, 9)).captions.volts, "204800.00 V");
    EXPECT_EQ(Compute_Readouts(Uncalibrated(-32767, 9)).captions.volts, "-204800.00 V");
}

TEST(Compute_Readouts, Calibration_Line_Applies_On_Its_Range_And_Scales_Per_Step)
{
    // 16000 * 0.0625 is exactly 1000, in millivolts on range 3, so the volts can be compared
    // without a tolerance.
    const Readouts on_range = Compute_Readouts(Calibrated(16000, 3, 0.0625, 0.0, 3));
    EXPECT_EQ(on_range.volts, 1.0);
    EXPECT_EQ(on_range.captions.volts, "1.00000 V");
    EXPECT_EQ(on_range.captions.dbv, "+0.00 dBV");

    // The same line read one range above its own: ten times the volts, 20 dB more, and one decimal
    // fewer in the text.
    const Readouts one_up = Compute_Readouts(Calibrated(16000, 4, 0.0625, 0.0, 3));
    EXPECT_EQ(one_up.volts, 10.0);
    EXPECT_EQ(one_up.captions.volts, "10.0000 V");
    EXPECT_EQ(one_up.captions.dbv, "+20.00 dBV");
}

TEST(Compute_Readouts, Calibration_Line_Value_Is_In_The_Display_Unit_Of_Its_Range)
{
    // A line value of 500 on its own range: microvolts on range 0,
    // millivolts on 1..3, volts on 4..6, kilovolts on 7..9.
    struct Row {
        std::int32_t range;
        double volts;
    };
    const Row rows[] = {
        {0, 500e-6}, {1, 0.5},   {2, 0.5},   {3, 0.5},   {4, 500.0},
        {5, 500.0},  {6, 500.0}, {7, 500e3}, {8, 500e3}, {9, 500e3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("range " + std::to_string(row.range));
        // The count 1000 times the slope 0.5 gives the 500. Range and cal_range are equal, so no
        // decade shift enters and the unit is tested alone.
        EXPECT_DOUBLE_EQ(Compute_Readouts(Calibrated(1000, row.range, 0.5, 0.0, row.range)).volts, row.volts);
    }
}

TEST(Compute_Readouts, Calibration_Offset_Is_Added_After_The_Slope)
{
    // 16000 * 0.0625 + 24 = 1024 mV on range 3.
    const Readouts r = Compute_Readouts(Calibrated(16000, 3, 0.0625, 24.0, 3));
    EXPECT_DOUBLE_EQ(r.volts, 1.024);
    EXPECT_EQ(r.captions.volts, "1.02400 V");
}

TEST(Compute_Readouts, Calibration_Range_Remainder_Truncates_And_Does_Not_Overflow)
{
    // Line value 1 read on range 6. Cal_Range -3 has remainder -1 (k = 3),
    // where a floored remainder would give k = 0; INT32_MAX + 2 must not wrap
    // (k = 2, a wrapped sum would give k = 3).
    EXPECT_EQ(Compute_Readouts(Calibrated(1, 6, 1.0, 0.0, -3)).captions.volts, "1000.00 V");
    // On range 6 the texts fit 10^k with k = 2 minus the truncated remainder of (Cal_Range + 2) /
    // 3. For -4 the remainder is -2 and k is 4; for -5 it is 0 and k is 2. INT32_MIN + 2 is a
    // multiple of 3, so it gives k = 2 as well.
    EXPECT_EQ(Compute_Readouts(Calibrated(1, 6, 1.0, 0.0, -4)).captions.volts, "10000.00 V");
    EXPECT_EQ(Compute_Readouts(Calibrated(1, 6, 1.0, 0.0, -5)).captions.volts, "100.00 V");
    EXPECT_EQ(Compute_Readouts(Calibrated(1, 6, 1.0, 0.0, INT32_MAX)).captions.volts, "100.00 V");
    EXPECT_EQ(Compute_Readouts(Calibrated(1, 6, 1.0, 0.0, INT32_MIN)).captions.volts, "100.00 V");
}

TEST(Zero_dBr, Set_Zero_Then_Next_Pass_And_Impedance_Change)
{
    const Readouts reading = Compute_Readouts(Uncalibrated(19753, 3));
    // The zero is the unrounded dBm, while dBr starts from the displayed -5.16. The difference of
    // about -0.0008 must still read +0.00 in the next pass.
    const double zero = Compute_Zero_dBm(reading.volts, 50);
    EXPECT_NEAR(zero, -5.159173, 1e-6);

    Readout_Inputs next = Uncalibrated(19753, 3);
    next.zero_dbm = zero;
    const Readouts after_zero = Compute_Readouts(next);
    EXPECT_EQ(after_zero.captions.dbm, "-5.16 dBm");
    EXPECT_EQ(after_zero.captions.dbr, "+0.00 dBr");

    // At 75 ohms the same volts give 10 * log10(75 / 50) = 1.76 dB less. The stored zero is a
    // plain dBm number that does not follow the impedance, so dBr falls by the same amount.
    next.impedance = 75;
    const Readouts at_75 = Compute_Readouts(next);
    EXPECT_EQ(at_75.captions.dbm, "-6.92 dBm");
    EXPECT_EQ(at_75.captions.dbr, "-1.76 dBr");
}

TEST(Zero_dBr, Is_Reckoned_From_The_Displayed_dBm)
{
    // The unrounded dBm is about -5.159173: minus a zero of -0.0046 that
    // would be -5.1546 ("-5.15"), but the displayed -5.16 gives -5.1554.
    Readout_Inputs in = Uncalibrated(19753, 3);
    in.zero_dbm = -0.0046;
    const Readouts r = Compute_Readouts(in);
    EXPECT_EQ(r.captions.dbm, "-5.16 dBm");
    EXPECT_EQ(r.captions.dbr, "-5.16 dBr");
}

TEST(Zero_dBr, Zero_Set_Before_Any_Reading_Is_Minus_Infinity)
{
    EXPECT_EQ(Compute_Zero_dBm(0.0, 50), -Inf);
    EXPECT_TRUE(std::isnan(Compute_Zero_dBm(NaN, 50)));
    // The square makes the sign of the voltage irrelevant.
    EXPECT_EQ(Compute_Zero_dBm(-1.0, 50), Compute_Zero_dBm(1.0, 50));
}

struct Special_Case {
    const char* situation;
    Readout_Inputs inputs;
    Expected_Texts texts;
};

Readout_Inputs With_Zero(Readout_Inputs in, double zero_dbm)
{
    in.zero_dbm = zero_dbm;
    return in;
}

TEST(Compute_Readouts, Special_Values_Pass_Through_To_Their_Texts)
{
    // In the dB columns a value that is not negative gets a plus sign, so not-a-number reads +Nan,
    // and plus infinity, whose text has a sign already, ++Inf. Minus infinite volts have no dBV,
    // but their square gives an infinite dBm. With a zero of minus infinity, -5.16 - (-Inf) is
    // plus infinity while -Inf - (-Inf) is not a number.
    const Special_Case cases[] = {
        {"zero volts", Uncalibrated(0, 4), {"0.0000 V", "-Inf dBV", "-Inf dBm", "-Inf dBr"}},
        {"negative volts from a line below zero",
         Calibrated(1000, 4, 0.0, -0.0625, 4),
         {"-0.0625 V", "+Nan dBV", "-11.07 dBm", "-11.07 dBr"}},
        {"not-a-number slope", Calibrated(1000, 4, NaN, 0.0, 4), {"Nan V", "+Nan dBV", "+Nan dBm", "+Nan dBr"}},
        {"plus infinite slope", Calibrated(1000, 4, Inf, 0.0, 4), {"+Inf V", "++Inf dBV", "++Inf dBm", "++Inf dBr"}},
        {"minus infinite volts", Calibrated(1000, 4, -Inf, 0.0, 4), {"-Inf V", "+Nan dBV", "++Inf dBm", "++Inf dBr"}},
        {"zero at minus infinity, normal reading",
         With_Zero(Uncalibrated(19753, 3), -Inf),
         {"0.12346 V", "-18.17 dBV", "-5.16 dBm", "++Inf dBr"}},
        {"zero at minus infinity, zero volts",
         With_Zero(Uncalibrated(0, 4), -Inf),
         {"0.0000 V", "-Inf dBV", "-Inf dBm", "+Nan dBr"}},
        {"zero not-a-number",
         With_Zero(Uncalibrated(19753, 3), NaN),
         {"0.12346 V", "-18.17 dBV", "-5.16 dBm", "+Nan dBr"}},
    };
    for (const Special_Case& c : cases) {
        SCOPED_TRACE(c.situation);
        Expect_Texts(Compute_Readouts(c.inputs), c.texts);
    }
}

TEST(Compute_Readouts, Not_A_Number_Volts_Is_Stored_As_Such)
{
    EXPECT_TRUE(std::isnan(Compute_Readouts(Calibrated(1000, 4, NaN, 0.0, 4)).volts));
    EXPECT_EQ(Compute_Readouts(Calibrated(1000, 4, Inf, 0.0, 4)).volts, Inf);
}

TEST(Power_Of_Ten, Exact_Where_The_Readouts_Use_It)
{
    // Every 10^k up to 10^27 fits in the 64-bit significand.
    long double expected = 1.0L;
    for (int k = 0; k <= 27; ++k) {
        SCOPED_TRACE("k = " + std::to_string(k));
        // An exact comparison works because `expected` is exact too: 10^27 needs just the 63 bits
        // of 5^27, its factors of two going into the exponent.
        EXPECT_EQ(Power_Of_Ten(k), expected);
        expected *= 10.0L;
    }
    // A negative power must equal one division by the exact power; multiplying by 0.1 again and
    // again would gather rounding errors.
    EXPECT_EQ(Power_Of_Ten(-1), 1.0L / 10.0L);
    EXPECT_EQ(Power_Of_Ten(-6), 1.0L / 1000000.0L);
}

TEST(Power_Of_Ten, Extremes_Saturate_Without_Fault)
{
    EXPECT_EQ(Power_Of_Ten(INT_MAX), std::numeric_limits<long double>::infinity());
    // INT_MIN has no positive counterpart in int, so an implementation that simply negates k would
    // overflow here.
    EXPECT_EQ(Power_Of_Ten(INT_MIN), 0.0L);
}

TEST(Log10_Extended, Powers_Of_Ten_And_Special_Arguments)
{
    EXPECT_EQ(Log10_Extended(1.0L), 0.0L);
    // Within a couple of units in the last extended place, compared in
    // extended so a rounding to double cannot hide an error.
    const long double unit = std::numeric_limits<long double>::epsilon();
    EXPECT_LE(std::fabs(Log10_Extended(10.0L) - 1.0L), 2 * unit);
    // Epsilon is the spacing of values between 1 and 2. It is 4 times as wide around 6 and 16
    // times as wide around 20, hence the factors: each bound is two units in the last place of its
    // result.
    EXPECT_LE(std::fabs(Log10_Extended(1e-6L) + 6.0L), 2 * 4 * unit);
    EXPECT_LE(std::fabs(Log10_Extended(1e20L) - 20.0L), 2 * 16 * unit);
    EXPECT_EQ(Log10_Extended(0.0L), -std::numeric_limits<long double>::infinity());
    EXPECT_TRUE(std::isnan(Log10_Extended(-1.0L)));
    EXPECT_EQ(Log10_Extended(std::numeric_limits<long double>::infinity()),
              std::numeric_limits<long double>::infinity());
}

}  // namespace
