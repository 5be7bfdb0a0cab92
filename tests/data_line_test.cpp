/*
 * Pins down the text form of one data line by checking the parser against the formatter, the
 * window's writer and generated input. Tables pair a text with the fields it must yield, and
 * Expect_Line takes such a row both ways, from text to fields and back to the same text. The
 * writer's cases run simulated meter inputs through Compute_Readouts and Build_Output_Record, then
 * hand the expected line to the parser. The one-quantity form of Parse_Data_Line is held to the
 * whole-line form, first on the tables and then on 200,000 lines from Line_Maker. The lines
 * refused here matter as much as those accepted, since the format leaves one spelling for a value.
 */
#include "output/core/data_line.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "measure/core/readouts.h"
#include "tests/support/local_time_at.h"
#include "tests/trend/civil_ms.h"

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Compares bit by bit, so 0.0 and -0.0 differ although == calls them equal. Two NaNs match
// whatever their sign or payload, which == would never allow.
bool Same(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// One accepted line with the fields it must give. The text serves as parser input and as the
// expected output of the formatter, so it has to be in the exact spelling the formatter uses.
struct Good_Case {
    const char* text;
    double volts, dbv, dbm, dbr;
    std::int32_t count, range;
    std::int64_t time_ms;
    // Digits after the point in the volts field: 5 for "0.12346", 0 for "7716". "Nan" and "+Inf"
    // have no digits to count, so there the number follows from the range, such as 4 on range 4.
    int volts_decimals;
};

const Good_Case Good_Cases[] = {
    {"0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07", 0.12346, -18.17, -5.16, -5.16, 19753, 3,
     Ms(2025, 12, 14, 9, 5, 7), 5},
    {"2.0480,+6.23,+19.24,+19.24,32767,4,5-3-24 14:07:09", 2.048, 6.23, 19.24, 19.24, 32767, 4,
     Ms(2024, 3, 5, 14, 7, 9), 4},
    // The date alone is midnight.
    {"1.0000,+0.00,+13.01,+13.01,15999,4,1-1-26", 1.0, 0.0, 13.01, 13.01, 15999, 4, Ms(2026, 1, 1), 4},
    {"0.0000,-Inf,-Inf,-Inf,0,4,31-12-99 23:59:59", 0.0, -Inf, -Inf, -Inf, 0, 4, Ms(2099, 12, 31, 23, 59, 59), 4},
    {"-0.0625,+Nan,-11.07,-11.07,-1000,4,29-2-24 00:00:01", -0.0625, NaN, -11.07, -11.07, -1000, 4,
     Ms(2024, 2, 29, 0, 0, 1), 4},
    {"Nan,+Nan,+Nan,+Nan,5,4,1-1-00 12:00:00", NaN, NaN, NaN, NaN, 5, 4, Ms(2000, 1, 1, 12), 4},
    {"+Inf,++Inf,++Inf,++Inf,-2147483648,2147483647,29-2-00", Inf, Inf, Inf, Inf, -2147483647 - 1, 2147483647,
     Ms(2000, 2, 29), 2},
    {"0.2,+3.52,-1.00,++Inf,7,4,1-1-26 01:02:03", 0.2, 3.52, -1.0, Inf, 7, 4, Ms(2026, 1, 1, 1, 2, 3), 1},
    {"7716,+77.75,+90.76,+90.76,12345,8,9-9-09 09:09:09", 7716, 77.75, 90.76, 90.76, 12345, 8, Ms(2009, 9, 9, 9, 9, 9),
     0},
    {"77158.60,+97.75,+110.76,+110.76,12345,9,10-10-10 10:10:10", 77158.60, 97.75, 110.76, 110.76, 12345, 9,
     Ms(2010, 10, 10, 10, 10, 10), 2},
    {"0.00007716,-82.25,-80.03,-80.03,12345,0,28-2-25 23:00:00", 0.00007716, -82.25, -80.03, -80.03, 12345, 0,
     Ms(2025, 2, 28, 23), 8},
    // 17 significant digits: beyond the quick path, still the nearest double.
    {"12345678.12345678,+0.01,+0.01,+0.01,1,0,1-1-26 00:00:10", 12345678.12345678, 0.01, 0.01, 0.01, 1, 0,
     Ms(2026, 1, 1, 0, 0, 10), 8},
};

// Checks one row in both directions. A fatal assertion in here leaves only this helper, so a
// caller's loop carries on with its next row and a caller's clean-up still runs.
void Expect_Line(const Good_Case& c)
{
    SCOPED_TRACE(c.text);
    const auto line = Parse_Data_Line(c.text);
    // Has to be fatal, because the lines below dereference the optional.
    ASSERT_TRUE(line.has_value());
    EXPECT_TRUE(Same(line->volts, c.volts)) << line->volts;
    EXPECT_TRUE(Same(line->dbv, c.dbv)) << line->dbv;
    EXPECT_TRUE(Same(line->dbm, c.dbm)) << line->dbm;
    EXPECT_TRUE(Same(line->dbr, c.dbr)) << line->dbr;
    EXPECT_EQ(line->count, c.count);
    EXPECT_EQ(line->range, c.range);
    EXPECT_EQ(line->time_ms, c.time_ms);
    EXPECT_EQ(line->volts_decimals, c.volts_decimals);
    // Written back, every accepted line is its own text again.
    EXPECT_EQ(Format_Data_Line(*line), c.text);
}

TEST(Data_Line, ReadsEveryFormTheMeterProgramWrites)
{
    for (const Good_Case& c : Good_Cases)
        Expect_Line(c);
}

// Inputs of an uncalibrated reading. With the default zero_dbm of 0 the dBr value equals the dBm
// value; a zero_dbm of -5 turns -5.16 dBm into -5.16 - (-5) = -0.16 dBr. The impedance moves dBm
// but not dBV: 1 volt is 1/50 W, or 20 mW, at 50 ohms, hence +13.01.
Readout_Inputs Reading(std::int32_t adc, std::int32_t range, std::int32_t impedance = 50, double zero_dbm = 0.0)
{
    Readout_Inputs in;
    in.adc_value = adc;
    in.range_value = range;
    in.impedance = impedance;
    in.zero_dbm = zero_dbm;
    return in;
}

// Inputs of a reading with a calibration slope taken on cal_range. In the table, 16000 counts
// times 0.0625 is 1000 and stands for 1.00000 volts on range 3 itself; one range higher the same
// slope gives 10.0000.
Readout_Inputs Calibrated(std::int32_t adc, std::int32_t range, double m, std::int32_t cal_range)
{
    Readout_Inputs in = Reading(adc, range);
    in.calibrated = true;
    in.cal_m = m;
    in.cal_range = cal_range;
    return in;
}

// What the window writes for a record, and what the viewer must read from
// that line: the writer's spelling and the reader's are each checked
// against the table, so neither can drift alone.
struct Written_Case {
    // The adc and range values in here are also passed to the writer directly, as the count and
    // range fields of the line.
    Readout_Inputs inputs;
    // May carry milliseconds, whereas time_ms in the expected line is a whole second.
    Local_Time now;
    Good_Case line;
};

// The uncalibrated rows agree with volts = count * 2.048 / 32767 on range 4 and a factor of ten
// per range step: 12345 on range 9 is 12345 * 204800 / 32767 = 77158.60. Negative volts have no
// logarithm, so dBV becomes "+Nan", while dBm comes from the power and stays finite: 0.0625 volts
// squared over 50 ohms is 0.078 mW, or -11.07. Zero volts give "-Inf" in the three dB fields.
const Written_Case Written_Cases[] = {
    {Reading(19753, 3),
     At(2025, 12, 14, 9, 5, 7),
     {"0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07", 0.12346, -18.17, -5.16, -5.16, 19753, 3,
      Ms(2025, 12, 14, 9, 5, 7), 5}},
    // The milliseconds are dropped, not rounded into the second.
    {Reading(32767, 4),
     At(2024, 3, 5, 14, 7, 9, 870),
     {"2.0480,+6.23,+19.24,+19.24,32767,4,5-3-24 14:07:09", 2.048, 6.23, 19.24, 19.24, 32767, 4,
      Ms(2024, 3, 5, 14, 7, 9), 4}},
    {Reading(16384, 4, 75),
     At(2025, 1, 2, 3, 4, 5),
     {"1.0240,+0.21,+11.46,+11.46,16384,4,2-1-25 03:04:05", 1.024, 0.21, 11.46, 11.46, 16384, 4,
      Ms(2025, 1, 2, 3, 4, 5), 4}},
    // The first second after midnight: the date alone.
    {Reading(15999, 4),
     At(2026, 1, 1, 0, 0, 0, 400),
     {"1.0000,+0.00,+13.01,+13.01,15999,4,1-1-26", 1.0, 0.0, 13.01, 13.01, 15999, 4, Ms(2026, 1, 1), 4}},
    {Reading(12345, 0, 600),
     At(2025, 2, 28, 23),
     {"0.00007716,-82.25,-80.03,-80.03,12345,0,28-2-25 23:00:00", 0.00007716, -82.25, -80.03, -80.03, 12345, 0,
      Ms(2025, 2, 28, 23), 8}},
    {Reading(12345, 8),
     At(2009, 9, 9, 9, 9, 9),
     {"7716,+77.75,+90.76,+90.76,12345,8,9-9-09 09:09:09", 7716, 77.75, 90.76, 90.76, 12345, 8, Ms(2009, 9, 9, 9, 9, 9),
      0}},
    {Reading(12345, 9),
     At(2010, 10, 10, 10, 10, 10),
     {"77158.60,+97.75,+110.76,+110.76,12345,9,10-10-10 10:10:10", 77158.60, 97.75, 110.76, 110.76, 12345, 9,
      Ms(2010, 10, 10, 10, 10, 10), 2}},
    {Reading(19753, 3, 50, -5.0),
     At(2025, 12, 14, 9, 5, 8),
     {"0.12346,-18.17,-5.16,-0.16,19753,3,14-12-25 09:05:08", 0.12346, -18.17, -5.16, -0.16, 19753, 3,
      Ms(2025, 12, 14, 9, 5, 8), 5}},
    {Reading(0, 4),
     At(2099, 12, 31, 23, 59, 59),
     {"0.0000,-Inf,-Inf,-Inf,0,4,31-12-99 23:59:59", 0.0, -Inf, -Inf, -Inf, 0, 4, Ms(2099, 12, 31, 23, 59, 59), 4}},
    {Reading(-1000, 4),
     At(2024, 2, 29, 0, 0, 1),
     {"-0.0625,+Nan,-11.07,-11.07,-1000,4,29-2-24 00:00:01", -0.0625, NaN, -11.07, -11.07, -1000, 4,
      Ms(2024, 2, 29, 0, 0, 1), 4}},
    {Calibrated(16000, 3, 0.0625, 3),
     At(2026, 6, 1, 12),
     {"1.00000,+0.00,+13.01,+13.01,16000,3,1-6-26 12:00:00", 1.0, 0.0, 13.01, 13.01, 16000, 3, Ms(2026, 6, 1, 12), 5}},
    {Calibrated(16000, 4, 0.0625, 3),
     At(2026, 6, 1, 12, 0, 1),
     {"10.0000,+20.00,+33.01,+33.01,16000,4,1-6-26 12:00:01", 10.0, 20.0, 33.01, 33.01, 16000, 4,
      Ms(2026, 6, 1, 12, 0, 1), 4}},
    {Calibrated(16000, 3, -0.0625, 3),
     At(2026, 6, 1, 12, 0, 2),
     {"-1.00000,+Nan,+13.01,+13.01,16000,3,1-6-26 12:00:02", -1.0, NaN, 13.01, 13.01, 16000, 3,
      Ms(2026, 6, 1, 12, 0, 2), 5}},
    // Non-finite volts: the reader takes the volts' decimals from the range.
    {Calibrated(1, 3, Inf, 3),
     At(2026, 6, 1, 12, 0, 3),
     {"+Inf,++Inf,++Inf,++Inf,1,3,1-6-26 12:00:03", Inf, Inf, Inf, Inf, 1, 3, Ms(2026, 6, 1, 12, 0, 3), 5}},
    {Calibrated(1, 6, NaN, 3),
     At(2026, 6, 1, 12, 0, 4),
     {"Nan,+Nan,+Nan,+Nan,1,6,1-6-26 12:00:04", NaN, NaN, NaN, NaN, 1, 6, Ms(2026, 6, 1, 12, 0, 4), 2}},
    {Calibrated(1, 9, NaN, 3),
     At(2026, 6, 1, 12, 0, 5),
     {"Nan,+Nan,+Nan,+Nan,1,9,1-6-26 12:00:05", NaN, NaN, NaN, NaN, 1, 9, Ms(2026, 6, 1, 12, 0, 5), 2}},
};

TEST(Data_Line, WhatTheWindowWritesReadsBackToTheSameFields)
{
    for (const Written_Case& c : Written_Cases) {
        // The writer receives the captions, that is the readouts already turned into text, so this
        // covers the rounding in Compute_Readouts as well as the joining of the fields.
        const std::string written =
            Build_Output_Record(Compute_Readouts(c.inputs).captions, c.inputs.adc_value, c.inputs.range_value, c.now);
        EXPECT_EQ(written, c.line.text);
        // Parses the table's text and not the written one, so the reader is still tested properly
        // when the writer has gone wrong.
        Expect_Line(c.line);
        for (const Quantity q : {Quantity::Volts, Quantity::dBV, Quantity::dBm, Quantity::dBr}) {
            // Asks for a single quantity. Only that value may be compared with the table, since
            // the finite ones not asked for come back as zeros.
            const auto one = Parse_Data_Line(c.line.text, q);
            ASSERT_TRUE(one.has_value()) << c.line.text << ' ' << Quantity_Name(q);
            const Good_Case& want = c.line;
            // Indexed by the enumerator's number, so this order has to follow that of Quantity:
            // volts, dBV, dBm, dBr.
            const double wanted[] = {want.volts, want.dbv, want.dbm, want.dbr};
            EXPECT_TRUE(Same(Value_Of(*one, q), wanted[static_cast<int>(q)])) << c.line.text << ' ' << Quantity_Name(q);
            EXPECT_EQ(one->volts_decimals, want.volts_decimals) << c.line.text;
        }
    }
}

// Under this locale the C library's number functions use a comma as the decimal point. That would
// break reading and writing alike, as the comma also separates the fields.
TEST(Data_Line, ReadsTheSameUnderADecimalCommaLocale)
{
    // Copied into a string because the pointer setlocale returns may be overwritten by the next
    // call to it.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale leaves the locale as it was, so leaving the test here needs no restoring.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
    for (const Good_Case& c : Good_Cases)
        Expect_Line(c);
    // The locale belongs to the whole process, and the tests that run later would inherit the
    // German one.
    std::setlocale(LC_ALL, saved.c_str());
}

// Refusing these keeps the format one-to-one: if a second spelling such as "+19753" or "00.12"
// were accepted, writing the line back would no longer give the same text.
TEST(Data_Line, RejectsWhatTheMeterProgramNeverWrites)
{
    // Many entries are the first good line with one thing altered, so a line wrongly accepted
    // points to the rule that was lost. Several sit right beside an accepted form: 2147483648 is
    // one above the largest count, and 29-2-25 fails where 29-2-24 passes.
    const char* const bad[] = {
        "",
        "0.12346,-18.17,-5.16,-5.16,19753,3",                      // no date-time
        "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07,",   // an eighth field
        "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07 ",   // trailing blank
        " 0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07",   // leading blank
        "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07\r",  // a line end left on
        "0,12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07",    // decimal comma
        "0.12346,18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07",     // dB without its sign
        "0.12346,-18.1,-5.16,-5.16,19753,3,14-12-25 09:05:07",     // dB with 1 decimal
        "0.12346,-18.170,-5.16,-5.16,19753,3,14-12-25 09:05:07",   // dB with 3 decimals
        "0.12346,-0.00,-5.16,-5.16,19753,3,14-12-25 09:05:07",     // minus zero
        "0.12346,+Inf,-5.16,-5.16,19753,3,14-12-25 09:05:07",      // "+Inf" is written "++Inf"
        "0.12346,Nan,-5.16,-5.16,19753,3,14-12-25 09:05:07",       // "Nan" is written "+Nan"
        "0.12346,+nan,-5.16,-5.16,19753,3,14-12-25 09:05:07",
        "+0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07",     // volts never get a "+"
        "0.123456789,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07",  // 9 decimals
        "00.12,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07",        // leading zero
        ".12,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07",
        "12.,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07",
        "1e3,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07",
        "0.12346,-18.17,-5.16,-5.16,019753,3,14-12-25 09:05:07",  // count with a leading zero
        "0.12346,-18.17,-5.16,-5.16,+19753,3,14-12-25 09:05:07",
        "0.12346,-18.17,-5.16,-5.16,-0,3,14-12-25 09:05:07",
        "0.12346,-18.17,-5.16,-5.16,2147483648,3,14-12-25 09:05:07",  // beyond 32 bits
        "0.12346,-18.17,-5.16,-5.16,19753,,14-12-25 09:05:07",
        "0.12346,-18.17,-5.16,-5.16,19753,3,31-2-25 09:05:07",  // no 31 February
        "0.12346,-18.17,-5.16,-5.16,19753,3,29-2-25",           // 2025 is no leap year
        "0.12346,-18.17,-5.16,-5.16,19753,3,31-4-25",
        "0.12346,-18.17,-5.16,-5.16,19753,3,0-12-25 09:05:07",
        "0.12346,-18.17,-5.16,-5.16,19753,3,14-13-25 09:05:07",
        "0.12346,-18.17,-5.16,-5.16,19753,3,14-0-25 09:05:07",
        "0.12346,-18.17,-5.16,-5.16,19753,3,04-12-25 09:05:07",  // day with a leading zero
        "0.12346,-18.17,-5.16,-5.16,19753,3,4-02-25 09:05:07",
        "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-2025 09:05:07",  // four-digit year
        "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-5 09:05:07",
        "0.12346,-18.17,-5.16,-5.16,19753,3,14.12.25 09:05:07",
        "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 9:05:07",
        "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 24:00:00",
        "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:60:07",
        "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:60",
        "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05",
        "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07.5",
        "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 00:00:00",  // midnight is the date alone
        "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 ",
        "0.12346;-18.17;-5.16;-5.16;19753;3;14-12-25 09:05:07",
        "Volts,dBV,dBm,dBr,Count,Range,Date",
    };
    // The quotes in the message make a leading or trailing blank visible.
    for (const char* text : bad)
        EXPECT_FALSE(Parse_Data_Line(text).has_value()) << '"' << text << '"';
}

TEST(Data_Line, FormatThenParseGivesTheSameLine)
{
    // Values that come from the readouts: volts on every range, dB with two
    // decimals, midnight, the extremes of the two-digit years.
    const Data_Line lines[] = {
        {Ms(2025, 12, 14, 9, 5, 7), 0.12346, -18.17, -5.16, -5.16, 19753, 3, 5},
        {Ms(2000, 1, 1), 0.0, -Inf, -Inf, -Inf, 0, 4, 4},
        {Ms(2099, 12, 31, 23, 59, 59), -0.0625, NaN, -11.07, -11.07, -1000, 4, 4},
        {Ms(2024, 2, 29, 12, 0, 0), 77158.6, 97.75, 110.76, Inf, 12345, 9, 2},
        {Ms(2024, 2, 29, 12, 0, 1), 0.00007716, -82.25, -80.03, -80.03, 12345, 0, 8},
        {Ms(2024, 2, 29, 12, 0, 2), 7716, 77.75, 90.76, 90.76, 12345, 8, 0},
    };
    // The volts here already fit their number of decimals, which the bitwise comparison needs. A
    // value like 0.123461 with 5 decimals would be written as "0.12346" and come back as a
    // different double.
    for (const Data_Line& line : lines) {
        const std::string text = Format_Data_Line(line);
        SCOPED_TRACE(text);
        const auto back = Parse_Data_Line(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->time_ms, line.time_ms);
        EXPECT_TRUE(Same(back->volts, line.volts));
        EXPECT_TRUE(Same(back->dbv, line.dbv));
        EXPECT_TRUE(Same(back->dbm, line.dbm));
        EXPECT_TRUE(Same(back->dbr, line.dbr));
        EXPECT_EQ(back->count, line.count);
        EXPECT_EQ(back->range, line.range);
        EXPECT_EQ(back->volts_decimals, line.volts_decimals);
    }
}

// Asking for one quantity may save work on the values but must not loosen the checks: a fault in a
// field nobody asked for still refuses the line.
TEST(Data_Line, ReadingOneQuantityChecksTheWholeLineAlike)
{
    const Quantity quantities[] = {Quantity::Volts, Quantity::dBV, Quantity::dBm, Quantity::dBr};
    for (const Good_Case& c : Good_Cases) {
        // The whole reading is the reference here; its own values are checked against the table in
        // another test.
        const auto all = Parse_Data_Line(c.text);
        ASSERT_TRUE(all.has_value()) << c.text;
        for (const Quantity q : quantities) {
            const auto one = Parse_Data_Line(c.text, q);
            ASSERT_TRUE(one.has_value()) << c.text;
            EXPECT_TRUE(Same(Value_Of(*one, q), Value_Of(*all, q))) << c.text << ' ' << Quantity_Name(q);
            EXPECT_EQ(one->time_ms, all->time_ms);
            EXPECT_EQ(one->count, all->count);
            EXPECT_EQ(one->range, all->range);
        }
    }
    // The faults lie in different fields: minus zero in dBV, minus zero in volts, a dBr with one
    // decimal, and a date that does not exist. With four quantities tried on each text, the faulty
    // field is mostly one that was not requested.
    for (const char* text :
         {"0.12346,-0.00,-5.16,-5.16,19753,3,14-12-25 09:05:07", "-0.0000,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07",
          "0.12346,-18.17,-5.16,-5.1,19753,3,14-12-25 09:05:07", "0.12346,-18.17,-5.16,-5.16,19753,3,31-2-25 09:05:07"})
        for (const Quantity q : quantities)
            EXPECT_FALSE(Parse_Data_Line(text, q).has_value()) << text << ' ' << Quantity_Name(q);
}

// Lines near and far from what the meter program writes: each field mostly
// in a form it takes, else in an unusual, out-of-range or malformed one, and
// one line in ten with a character inserted, dropped or changed. A date
// holds for a stretch of lines, as in a file.
class Line_Maker {
public:
    // Joins the seven fields in file order, then perhaps damages one character. The damage can
    // leave the line valid, for instance when a digit replaces another, so the maker cannot tell
    // which lines are good; the test compares two readings instead.
    std::string Line()
    {
        std::string line = Volts() + ',' + Decibel() + ',' + Decibel() + ',' + Decibel() + ',' + Integer() + ',' +
            Integer() + ',' + Date_Time();
        if (Pick(10) == 0) {
            // Below line.size(), so erasing and overwriting hit an existing character. An
            // insertion goes before that character and thus never at the very end.
            const std::size_t at = Pick(line.size());
            // The explicit length of 20 is needed because the set contains a NUL character.
            // Without it the view would end there, after 17 characters, and Pick(20) could index
            // beyond it.
            const char c = std::string_view(",.-+0123456789 :\r\0Nx", 20)[Pick(20)];
            switch (Pick(3)) {
            case 0:
                line.erase(at, 1);
                break;
            case 1:
                line.insert(at, 1, c);
                break;
            default:
                line[at] = c;
            }
        }
        return line;
    }

private:
    // Evenly spread over 0 to n - 1. The argument must be at least 1, as n - 1 would wrap round
    // for 0.
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    // True about once in sixteen calls. It draws from the same generator as Pick, so an added or
    // removed call changes the lines that follow.
    bool Rarely() { return Pick(16) == 0; }

    // Exactly that many digits, possibly with zeros in front, and an empty string for 0.
    std::string Digits(std::size_t count)
    {
        std::string digits;
        while (digits.size() < count)
            digits += static_cast<char>('0' + Pick(10));
        return digits;
    }

    // Up to 18 integer digits: beyond the 15 digits of the quick reading,
    // never beyond a double's range.
    std::string Decimal(std::size_t decimals)
    {
        // One time in three a plain "0"; otherwise a first digit from 1 to 9 followed by up to 3
        // more, or rarely up to 17 more.
        std::string text = Pick(3) == 0 ? "0" : std::to_string(1 + Pick(9)) + Digits(Pick(Rarely() ? 18 : 4));
        // Yields a forbidden leading zero, as in "00.12".
        if (Rarely())
            text.insert(0, "0");
        // With no decimals a rare bare point is left at the end, as in "12.", which is malformed.
        // The rare all-zero fraction makes zeros like "0.00" turn up, which become the refused
        // minus zero once a caller puts "-" in front.
        if (decimals > 0 || Rarely())
            text += '.' + (Rarely() ? std::string(decimals, '0') : Digits(decimals));
        return text;
    }

    std::string Volts()
    {
        // A mixture on purpose: "Nan" and "+Inf" are proper volts, while "+1.5" and "1e3" are not.
        // The array's length is repeated as the 10 in the Pick below, and the two must change
        // together.
        const char* const unusual[] = {"Nan", "+Inf", "-Inf", "-Nan", "Inf", "-0", "-0.0000", "+1.5", "-.5", "1e3"};
        if (Rarely())
            return unusual[Pick(10)];
        // Normally 0 to 8 decimals, which the format allows. The rare draw reaches 10, and 9 or 10
        // decimals are too many.
        return (Pick(4) == 0 ? "-" : "") + Decimal(Pick(Rarely() ? 11 : 9));
    }

    std::string Decibel()
    {
        // Here the signs differ from those of volts: "+Nan" and "++Inf" are right, and "Nan" and
        // "+Inf" are wrong.
        const char* const unusual[] = {"+Nan",  "++Inf", "-Inf", "+Inf",   "Nan",
                                       "-0.00", "+0.00", "5.16", "+-5.16", "+5.1"};
        if (Rarely())
            return unusual[Pick(10)];
        // A sign is always written and two decimals are the rule. The rare draw of 0 to 3 decimals
        // can still come out as 2.
        return (Pick(2) == 0 ? "-" : "+") + Decimal(Rarely() ? Pick(4) : 2);
    }

    std::string Integer()
    {
        // Holds both limits of a 32-bit integer and the first value beyond each. 4294967296 is 2
        // to the power of 32, which would pass for 0 if the reader let it wrap.
        const char* const unusual[] = {"0",           "-0",         "2147483647",  "2147483648", "-2147483648",
                                       "-2147483649", "4294967296", "99999999999", "007",        "+5"};
        if (Rarely())
            return unusual[Pick(10)];
        // Half the numbers are single digits, the others stay below 2,000,000,000 and so within 32
        // bits. A drawn 0 with a minus gives "-0", another form to be refused.
        return (Pick(4) == 0 ? "-" : "") + std::to_string(Pick(Pick(2) == 0 ? 10 : 2'000'000'000));
    }

    // Adding 100 and dropping the first character keeps a leading zero: 7 becomes "107" and then
    // "07".
    std::string Two(std::size_t max) { return (max < 10 ? "0" : "") + std::to_string(Pick(max + 1) + 100).substr(1); }

    std::string Date_Time()
    {
        // The first five dates are valid and the other seven are not. The Pick(5) below relies on
        // this order, so a new valid date belongs at the front, with both numbers adjusted.
        const char* const dates[] = {"14-12-25", "1-1-26", "29-2-24", "31-12-99", "1-1-00", "29-2-25",
                                     "31-4-25",  "0-1-25", "1-13-25", "01-1-25",  "1-1-2",  "1-1-250"};
        // A new date is drawn for about one line in fifty. A bad one therefore spoils the whole
        // run of lines until the next draw.
        if (Pick(50) == 0)
            date_ = dates[Rarely() ? Pick(12) : Pick(5)];
        std::string text = date_;
        // One line in twenty keeps the date alone, meaning midnight. Hours up to 99, and minutes
        // and seconds likewise, bring in times that do not exist.
        if (Pick(20) != 0)
            text += ' ' + Two(Rarely() ? 99 : 23) + ':' + Two(Rarely() ? 99 : 59) + ':' + Two(Rarely() ? 99 : 59);
        return text;
    }

    // The fixed seed repeats the same lines on every run of one build, so a failure can be
    // reproduced. Another standard library may give other lines, since the distribution's method
    // is left to it.
    std::mt19937 random_{8920};
    std::string date_ = "14-12-25";
};

TEST(Data_Line, ReadingOneQuantityAgreesWithTheWholeReadingOnManyLines)
{
    const Quantity quantities[] = {Quantity::Volts, Quantity::dBV, Quantity::dBm, Quantity::dBr};
    Line_Maker maker;
    // Counts the lines the whole reading takes, to show at the end that the comparison was not an
    // empty one.
    std::size_t accepted = 0;
    for (int n = 0; n < 200'000; ++n) {
        const std::string text = maker.Line();
        const auto all = Parse_Data_Line(text);
        accepted += all.has_value() ? 1 : 0;
        for (const Quantity q : quantities) {
            const auto one = Parse_Data_Line(text, q);
            // Fatal, so the test stops at the first disagreement and does not report thousands. It
            // also guards the use of both optionals below.
            ASSERT_EQ(one.has_value(), all.has_value()) << '"' << text << "\" " << Quantity_Name(q);
            if (!one)
                continue;
            const double value = Value_Of(*all, q);
            const double read = Value_Of(*one, q);
            // Stricter than Same: even a NaN must have identical bits in both readings.
            ASSERT_EQ(std::memcmp(&read, &value, sizeof value), 0) << text << ' ' << Quantity_Name(q) << ' ' << read;
            // The others are left a zero of their sign, but for "Nan" and
            // the infinities, which are taken as they come.
            for (const Quantity other : quantities) {
                const double whole = Value_Of(*all, other);
                if (other != q) {
                    // For "+6.23" the value left is 0.0, for "-18.17" it is -0.0, and "-Inf" stays
                    // as it is. Same is needed here because == would not see a zero of the wrong
                    // sign.
                    ASSERT_TRUE(Same(Value_Of(*one, other), std::isfinite(whole) ? std::copysign(0.0, whole) : whole))
                        << text << ' ' << Quantity_Name(q) << ' ' << Quantity_Name(other);
                }
            }
            ASSERT_EQ(one->time_ms, all->time_ms) << text;
            ASSERT_EQ(one->count, all->count) << text;
            ASSERT_EQ(one->range, all->range) << text;
            ASSERT_EQ(one->volts_decimals, all->volts_decimals) << text;
        }
    }
    // Both outcomes are well represented.
    EXPECT_GT(accepted, 20'000u);
    // The two bounds are 10 and 90 percent of the lines. If nearly all were refused, or nearly all
    // accepted, the agreement above would prove little.
    EXPECT_LT(accepted, 180'000u);
}

// The order of these calls matters: each date resembles the one before it, so a reader that
// carried something over from the previous line would give a wrong time or accept a bad date.
TEST(Data_Line, ADateRepeatedOrChangedIsReadAfresh)
{
    // Runs of one date, then another, then a bad one with the same start.
    EXPECT_EQ(Parse_Data_Line("0.2,+3.52,-1.00,+0.01,7,4,1-1-26 01:02:03")->time_ms, Ms(2026, 1, 1, 1, 2, 3));
    // The same date without a time must give midnight, not the 01:02:03 of the line before.
    EXPECT_EQ(Parse_Data_Line("0.2,+3.52,-1.00,+0.01,7,4,1-1-26")->time_ms, Ms(2026, 1, 1));
    // Only the last digit of the year differs from the previous date.
    EXPECT_EQ(Parse_Data_Line("0.2,+3.52,-1.00,+0.01,7,4,1-1-25 01:02:03")->time_ms, Ms(2025, 1, 1, 1, 2, 3));
    // Ends in the whole of the previous date, "1-1-25", with one digit put in front.
    EXPECT_EQ(Parse_Data_Line("0.2,+3.52,-1.00,+0.01,7,4,11-1-25 01:02:03")->time_ms, Ms(2025, 1, 11, 1, 2, 3));
    // This and the next text begin with the date just accepted and go on too long; the last one
    // stops a digit short of it.
    EXPECT_FALSE(Parse_Data_Line("0.2,+3.52,-1.00,+0.01,7,4,11-1-253 01:02:03").has_value());
    EXPECT_FALSE(Parse_Data_Line("0.2,+3.52,-1.00,+0.01,7,4,11-1-25x").has_value());
    EXPECT_FALSE(Parse_Data_Line("0.2,+3.52,-1.00,+0.01,7,4,11-1-2").has_value());
}

TEST(Data_Line, NamesAndPicksEachQuantity)
{
    // Four different values, so that two members mixed up would show. They are exact in binary,
    // which makes plain equality right below.
    const Data_Line line{0, 1.5, 2.5, 3.5, 4.5, 0, 4, 4};
    EXPECT_STREQ(Quantity_Name(Quantity::Volts), "Volts");
    EXPECT_STREQ(Quantity_Name(Quantity::dBV), "dBV");
    EXPECT_STREQ(Quantity_Name(Quantity::dBm), "dBm");
    EXPECT_STREQ(Quantity_Name(Quantity::dBr), "dBr");
    EXPECT_EQ(Value_Of(line, Quantity::Volts), 1.5);
    EXPECT_EQ(Value_Of(line, Quantity::dBV), 2.5);
    EXPECT_EQ(Value_Of(line, Quantity::dBm), 3.5);
    EXPECT_EQ(Value_Of(line, Quantity::dBr), 4.5);
}

}  // namespace
