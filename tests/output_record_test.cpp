/*
 * Checks the text record written for one reading, from its date-time parts up to the joined line.
 * Fixed Local_Time values from At go through Format_Record_Date_Time, To_Date_Time and
 * Build_Output_Record and are compared with exact texts or day numbers. The tests of the real
 * clock can't know the answer in advance, so they bracket System_Clock's reading between two calls
 * of std::time. Locale and time zone belong to the whole process, so tests that change them put
 * the old setting back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "output/core/data_line.h"
#include "output/core/date_time.h"
#include "tests/support/local_time_at.h"

namespace {

// Each caption is a number, a blank and a unit. The record keeps only the number, so "0.12346 V"
// loses two characters and "-18.17 dBV" four.
const Readout_Texts Example_Captions{"0.12346 V", "-18.17 dBV", "-5.16 dBm", "-5.16 dBr"};

// --- Date-time text ---------------------------------------------------------

struct Date_Time_Text_Case {
    Local_Time time;
    const char* text;
};

// Day and month are written without padding, while year and time fields take two digits. The time
// is left out for the whole second 00:00:00, whatever its milliseconds. The year keeps its last
// two digits, so 2000 and 2100 both give "00".
TEST(Record_Date_Time, Formats_Day_Month_Two_Digit_Year_And_Padded_Time)
{
    const Date_Time_Text_Case cases[] = {
        {At(2025, 12, 14, 9, 5, 7), "14-12-25 09:05:07"},
        {At(2024, 3, 5, 14, 7, 9, 870), "5-3-24 14:07:09"},  // milliseconds dropped, not rounded
        {At(2026, 1, 1, 0, 0, 0, 400), "1-1-26"},            // first second after midnight
        {At(2026, 1, 1, 0, 0, 0, 999), "1-1-26"},
        {At(2026, 1, 1, 0, 0, 1), "1-1-26 00:00:01"},
        {At(2026, 1, 1, 0, 1, 0), "1-1-26 00:01:00"},
        {At(2026, 1, 1, 1, 0, 0), "1-1-26 01:00:00"},
        {At(2026, 1, 1, 12, 0, 0), "1-1-26 12:00:00"},
        {At(2007, 7, 31, 23, 59, 59, 999), "31-7-07 23:59:59"},
        {At(2000, 2, 29, 6, 30, 0), "29-2-00 06:30:00"},
        {At(1999, 10, 10, 10, 10, 10), "10-10-99 10:10:10"},
        {At(2100, 1, 9, 8, 7, 6), "9-1-00 08:07:06"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format_Record_Date_Time(c.time), c.text) << c.text;
    }
}

TEST(Record_Date_Time, Ignores_The_Users_Locale)
{
    // The name is copied into a string because a later setlocale call may overwrite the buffer it
    // points to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale leaves the locale as it was, so leaving the test here needs no restoring.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale must be installed";
    const std::string text = Format_Record_Date_Time(At(2025, 12, 14, 9, 5, 7));
    const std::string record = Build_Output_Record(Example_Captions, 19753, 3, At(2025, 12, 14, 9, 5, 7));
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(text, "14-12-25 09:05:07");
    EXPECT_EQ(record, "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07");
}

// --- Date-time value ---------------------------------------------------------

TEST(To_Date_Time, Counts_Days_From_30_December_1899)
{
    // Day numbers of the common spreadsheet/date-time convention (valid for
    // dates from March 1900 on, where it agrees with the Gregorian calendar).
    const struct {
        Local_Time date;
        double days;
    } cases[] = {
        {At(1899, 12, 30), 0},   {At(1899, 12, 31), 1},   {At(1900, 1, 1), 2},       {At(1900, 3, 1), 61},
        {At(1970, 1, 1), 25569}, {At(2000, 1, 1), 36526}, {At(2000, 3, 1), 36586},   {At(2024, 2, 29), 45351},
        {At(2024, 3, 1), 45352}, {At(2025, 1, 1), 45658}, {At(2025, 12, 14), 46005}, {At(2100, 3, 1), 73110},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(To_Date_Time(c.date), c.days) << c.date.year << "-" << c.date.month << "-" << c.date.day;
    }
}

TEST(To_Date_Time, Consecutive_Days_Differ_By_Exactly_One)
{
    // Walks the calendar day by day with its own month lengths, so any slip
    // of the date arithmetic at a month, leap day or century shows up.
    const auto days_in_month = [](int year, int month) {
        static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return month == 2 && leap ? 29 : lengths[month - 1];
    };
    Local_Time t = At(1899, 12, 30);
    double expected = 0;
    while (t.year < 2401) {
        // ASSERT ends the walk at the first wrong day; a single slip would otherwise be reported
        // again for the days after it.
        ASSERT_EQ(To_Date_Time(t), expected) << t.year << "-" << t.month << "-" << t.day;
        // Carries like an odometer: 31 December 2024 becomes day 32, then day 1 of month 13, then
        // 1 January 2025.
        if (++t.day > days_in_month(t.year, t.month)) {
            t.day = 1;
            if (++t.month > 12) {
                t.month = 1;
                ++t.year;
            }
        }
        ++expected;
    }
}

TEST(To_Date_Time, Time_Of_Day_Is_The_Fraction)
{
    const double day = To_Date_Time(At(2025, 12, 14));
    // Quarters of a day are exact in binary, so these comparisons need no tolerance.
    EXPECT_EQ(To_Date_Time(At(2025, 12, 14, 6, 0, 0)) - day, 0.25);
    EXPECT_EQ(To_Date_Time(At(2025, 12, 14, 12, 0, 0)), day + 0.5);
    EXPECT_EQ(To_Date_Time(At(2025, 12, 14, 18, 0, 0)), day + 0.75);
    const double last_millisecond = To_Date_Time(At(2025, 12, 14, 23, 59, 59, 999));
    EXPECT_LT(last_millisecond, day + 1);
    EXPECT_GT(last_millisecond, To_Date_Time(At(2025, 12, 14, 23, 59, 59, 998)));
    // Near day 46005 neighbouring doubles lie about 0.0006 ms apart, so the difference is compared
    // within 0.001 ms. The expected value is 32707250 ms.
    EXPECT_NEAR((To_Date_Time(At(2025, 12, 14, 9, 5, 7, 250)) - day) * 86400000.0,
                ((9 * 60 + 5) * 60 + 7) * 1000.0 + 250, 1e-3);
}

// --- The real clock ------------------------------------------------------------

class System_Clock_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // An unset TZ and an empty one mean different things, so the flag is kept beside the text.
        had_tz_ = tz != nullptr;
        if (had_tz_) {
            // Copied because setenv may invalidate the pointer from getenv.
            saved_tz_ = tz;
        }
    }
    void TearDown() override
    {
        if (had_tz_) {
            setenv("TZ", saved_tz_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    static void Use_Zone(const char* zone)
    {
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ value.
        tzset();
    }
    // Seconds of the Unix clock as a date-time value in UTC.
    static double Utc_Days(std::time_t seconds) { return 25569.0 + static_cast<double>(seconds) / 86400.0; }

private:
    bool had_tz_ = false;
    std::string saved_tz_;
};

TEST_F(System_Clock_Test, Reads_Local_Wall_Time)
{
    const struct {
        const char* zone;
        double offset_hours;
    } zones[] = {{"UTC0", 0}, {"XYZ-5", 5}, {"ABC+3:30", -3.5}};
    for (const auto& z : zones) {
        Use_Zone(z.zone);
        const std::time_t before = std::time(nullptr);
        const Local_Time now = System_Clock().Now();
        const std::time_t after = std::time(nullptr);
        const double offset = z.offset_hours / 24.0;
        const double value = To_Date_Time(now);
        // The clock rounds to the nearest millisecond, so it may lead the
        // truncated Unix seconds by up to half a millisecond.
        EXPECT_GE(value, Utc_Days(before) + offset - 1e-9) << z.zone;
        // std::time drops the fraction of a second, so a reading may lie up to one second above
        // "after".
        EXPECT_LE(value, Utc_Days(after + 1) + offset) << z.zone;
        EXPECT_GE(now.millisecond, 0);
        EXPECT_LE(now.millisecond, 999);
        EXPECT_GE(now.month, 1);
        EXPECT_LE(now.month, 12);
    }
}

TEST_F(System_Clock_Test, Advances_In_Milliseconds)
{
    Use_Zone("UTC0");
    const double first = To_Date_Time(System_Clock().Now());
    timespec pause{0, 30 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    const double second = To_Date_Time(System_Clock().Now());
    const double elapsed_ms = (second - first) * 86400000.0;
    // Both readings are in whole milliseconds, so a pause of 30 ms can show as 29. The wide upper
    // limit allows for a busy machine.
    EXPECT_GE(elapsed_ms, 29.0);
    EXPECT_LT(elapsed_ms, 2000.0);
}

// --- The record ----------------------------------------------------------------

TEST(Build_Output_Record, Joins_The_Seven_Fields)
{
    EXPECT_EQ(Build_Output_Record(Example_Captions, 19753, 3, At(2025, 12, 14, 9, 5, 7)),
              "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07");
}

TEST(Build_Output_Record, Keeps_The_Sign_Of_Each_Decibel_Value)
{
    const Readout_Texts captions{"1.50000 V", "+3.52 dBV", "+5.74 dBm", "-0.01 dBr"};
    EXPECT_EQ(Build_Output_Record(captions, 1, 0, At(2025, 12, 14, 9, 5, 7, 999)),
              "1.50000,+3.52,+5.74,-0.01,1,0,14-12-25 09:05:07");
}

TEST(Build_Output_Record, Carries_Only_The_Date_In_The_First_Second_After_Midnight)
{
    EXPECT_EQ(Build_Output_Record(Example_Captions, 19753, 3, At(2026, 1, 1, 0, 0, 0, 400)),
              "0.12346,-18.17,-5.16,-5.16,19753,3,1-1-26");
}

TEST(Build_Output_Record, Writes_Counts_As_Plain_Integers)
{
    const Local_Time t = At(2025, 12, 14, 9, 5, 7);
    EXPECT_EQ(Build_Output_Record(Example_Captions, -42, 0, t), "0.12346,-18.17,-5.16,-5.16,-42,0,14-12-25 09:05:07");
    // The magnitude of INT32_MIN does not fit in 32 signed bits, so negating it before writing the
    // digits would overflow.
    EXPECT_EQ(Build_Output_Record(Example_Captions, INT32_MIN, INT32_MAX, t),
              "0.12346,-18.17,-5.16,-5.16,-2147483648,2147483647,14-12-25 09:05:07");
}

TEST(Build_Output_Record, Takes_The_Special_Readouts_As_Shown)
{
    const Readout_Texts captions{"+Inf V", "-Inf dBV", "Nan dBm", "Nan dBr"};
    EXPECT_EQ(Build_Output_Record(captions, 0, 7, At(2025, 12, 14, 9, 5, 7)),
              "+Inf,-Inf,Nan,Nan,0,7,14-12-25 09:05:07");
}

// The cut goes by length, not by matching the unit: "V" is shorter than " V" and still vanishes.
// The emptied fields keep their commas, so later fields stay in place.
TEST(Build_Output_Record, Cuts_A_Caption_Shorter_Than_Its_Suffix_To_Nothing)
{
    const Readout_Texts captions{"V", "dBV", "", " dBr"};
    EXPECT_EQ(Build_Output_Record(captions, 5, 1, At(2025, 12, 14, 9, 5, 7)), ",,,,5,1,14-12-25 09:05:07");
}

}  // namespace
