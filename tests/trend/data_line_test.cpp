/*
 * Checks the parser and the formatter of data lines against each other and against fixed tables.
 * Good_Cases pairs texts with the values expected from them; several tests run through it, under
 * the usual locale, under one with a decimal comma, and asking for one quantity at a time. Each
 * accepted text must also come back from the formatter character for character, which is why the
 * number of volts decimals is part of a line. The rejection tables hold near misses, so that the
 * accepted form stays as narrow as the written one.
 */
#include "trend/core/data_line.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/trend/civil_ms.h"

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Compares bits, because == would take -0.0 for 0.0 and would find NaN unequal to itself. Two NaNs
// count as the same whatever their bits.
bool Same(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// volts_decimals is needed to write the text back: 7716 has 0 and 2.0480 has 4, though the double
// 2.048 has lost the final zero. Volts without digits have a value here too: "Nan" in range 4
// expects 4, and "+Inf" in range 2147483647 expects 2.
struct Good_Case {
    const char* text;
    double volts, dbv, dbm, dbr;
    std::int32_t count, range;
    std::int64_t time_ms;
    int volts_decimals;
};

// Dates are day, month and two-digit year, counted from 2000: "5-3-24" is 5 March 2024 and
// "31-12-99" lies in 2099. dB fields carry a sign before their text, hence "++Inf" and "+Nan". The
// smallest count is spelled -2147483647 - 1 because 2147483648 by itself does not fit an int.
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

void Expect_Line(const Good_Case& c)
{
    // The trace names the text in each failure below. A failed ASSERT leaves only this function,
    // so the caller's loop still goes on to the next case.
    SCOPED_TRACE(c.text);
    const auto line = Parse_Data_Line(c.text);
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

TEST(Data_Line, ReadsTheSameUnderADecimalCommaLocale)
{
    // Copied into a string because the next setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // Under this locale the C library's number functions expect and print "0,12346", so a parser
    // or formatter that leaned on them would fail the same table. If the locale cannot be set,
    // setlocale changes nothing and there is nothing to restore.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
    for (const Good_Case& c : Good_Cases)
        Expect_Line(c);
    // The locale belongs to the whole process; left in place it would reach the tests that run
    // after this one.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Data_Line, RejectsWhatTheMeterProgramNeverWrites)
{
    // Apart from the empty text and the column header at the end, the entries are spoiled variants
    // of the first good case. Many of them are numbers or dates a lenient reader would accept,
    // such as "1e3", "+19753" or "04-12-25". They must fail because the formatter would write them
    // differently, so text and value would no longer match one to one.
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
    // EXPECT rather than ASSERT, so one run lists every text wrongly accepted.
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
    for (const Data_Line& line : lines) {
        // Starts from values instead of text, the opposite way to Expect_Line. The last member
        // decides how volts are printed: 0.00007716 needs its 8 decimals to survive, while 7716
        // with 0 gets no decimal point.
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

// Parsing for one quantity may fill in just that value, so only the asked one is compared with the
// full parse. Time, count and range must be right whichever quantity is asked for.
TEST(Data_Line, ReadingOneQuantityChecksTheWholeLineAlike)
{
    const Quantity quantities[] = {Quantity::Volts, Quantity::dBV, Quantity::dBm, Quantity::dBr};
    for (const Good_Case& c : Good_Cases) {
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
    // The faults sit in dBV, volts, dBr and the date, one per text, and each text is tried with
    // all four quantities. Most of these pairs have the fault in a field that was not asked for,
    // and it must still reject the line.
    for (const char* text :
         {"0.12346,-0.00,-5.16,-5.16,19753,3,14-12-25 09:05:07", "-0.0000,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07",
          "0.12346,-18.17,-5.16,-5.1,19753,3,14-12-25 09:05:07", "0.12346,-18.17,-5.16,-5.16,19753,3,31-2-25 09:05:07"})
        for (const Quantity q : quantities)
            EXPECT_FALSE(Parse_Data_Line(text, q).has_value()) << text << ' ' << Quantity_Name(q);
}

// The order of these calls is the test. Each date resembles the one before it, so a parser that
// reuses its last date must compare the complete field: "11-1-253" and "11-1-25x" begin with the
// accepted "11-1-25", and "11-1-2" is a beginning of it.
TEST(Data_Line, ADateRepeatedOrChangedIsReadAfresh)
{
    // Runs of one date, then another, then a bad one with the same start.
    EXPECT_EQ(Parse_Data_Line("0.2,+3.52,-1.00,+0.01,7,4,1-1-26 01:02:03")->time_ms, Ms(2026, 1, 1, 1, 2, 3));
    EXPECT_EQ(Parse_Data_Line("0.2,+3.52,-1.00,+0.01,7,4,1-1-26")->time_ms, Ms(2026, 1, 1));
    EXPECT_EQ(Parse_Data_Line("0.2,+3.52,-1.00,+0.01,7,4,1-1-25 01:02:03")->time_ms, Ms(2025, 1, 1, 1, 2, 3));
    EXPECT_EQ(Parse_Data_Line("0.2,+3.52,-1.00,+0.01,7,4,11-1-25 01:02:03")->time_ms, Ms(2025, 1, 11, 1, 2, 3));
    EXPECT_FALSE(Parse_Data_Line("0.2,+3.52,-1.00,+0.01,7,4,11-1-253 01:02:03").has_value());
    EXPECT_FALSE(Parse_Data_Line("0.2,+3.52,-1.00,+0.01,7,4,11-1-25x").has_value());
    EXPECT_FALSE(Parse_Data_Line("0.2,+3.52,-1.00,+0.01,7,4,11-1-2").has_value());
}

TEST(Data_Line, NamesAndPicksEachQuantity)
{
    // Four different values, so that a mix-up between any two quantities shows. All are exact in
    // binary, which makes plain equality fit.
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
