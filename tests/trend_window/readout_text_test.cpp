// The hover and statistics texts, under a decimal-comma locale too.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "output/core/date_time.h"
#include "trend/readout_text.h"

namespace {

// Builds the millisecond time of a civil date and time on a whole second; a check that needs a
// fraction adds it to the result, as the pointer text does with 250.
std::int64_t At(int year, int month, int day, int hour, int minute, int second)
{
    return Civil_Ms(Local_Time{year, month, day, hour, minute, second, 0});
}

// Holds the expected texts for both tests below, so the two locales are held to the same strings.
// It uses EXPECT throughout: one mismatch neither hides the later ones nor keeps the caller from
// restoring its locale.
void Check_Texts()
{
    EXPECT_EQ(Point_Text(At(2025, 12, 14, 9, 5, 7), -5.16, Quantity::dBm, 5, 19753, 3),
              "14-12-25 09:05:07  -5.16 dBm  count 19753  range 3");
    // Day and month carry no leading zero, while the time does. Of the five decimals in volts, the
    // milli prefix takes three, so 0.12346 V becomes 123.46 mV.
    EXPECT_EQ(Point_Text(At(2026, 1, 1, 0, 0, 0), 0.12346, Quantity::Volts, 5, -1, 0),
              "1-1-26  123.46 mV  count -1  range 0");
    // The file's decimals, the prefix that avoids rows of zeros, the file's
    // words for what is not a number.
    struct Reading {
        double value;
        Quantity quantity;
        int decimals;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // For volts the decimals count from the unprefixed unit: 0.0000365 with 7 loses six to the
    // micro prefix and shows one, 36.5. The decibel rows show two decimals although 5 is passed.
    for (const Reading& r :
         {Reading{1.0, Quantity::Volts, 4, "1.0000 V"}, Reading{0.0000365, Quantity::Volts, 7, "36.5 \u00b5V"},
          Reading{0.0012, Quantity::Volts, 6, "1.200 mV"}, Reading{12.5, Quantity::Volts, 2, "12.50 V"},
          Reading{0.0, Quantity::Volts, 5, "0.00000 V"}, Reading{-inf, Quantity::dBV, 5, "-Inf dBV"},
          Reading{inf, Quantity::dBm, 5, "+Inf dBm"},
          Reading{std::numeric_limits<double>::quiet_NaN(), Quantity::Volts, 5, "Nan V"},
          Reading{-0.5, Quantity::dBr, 5, "-0.50 dBr"}})
        EXPECT_EQ(Reading_Text(r.value, r.quantity, r.decimals), r.text) << r.value;
    // Computed values show six significant digits instead of the file's decimals, so 123456.7 has
    // none left after the point.
    EXPECT_EQ(Computed_Text(1.5e-7, Quantity::Volts), "0.150000 \u00b5V");
    EXPECT_EQ(Computed_Text(2.048000012, Quantity::Volts), "2.04800 V");
    EXPECT_EQ(Computed_Text(-18.17, Quantity::dBV), "-18.1700 dBV");
    EXPECT_EQ(Computed_Text(123456.7, Quantity::dBV), "123457 dBV");
    EXPECT_EQ(Statistics_Text({3, -1.5, 2.25, 0.5, 1.75}, Quantity::dBm),
              "3 points  min -1.50000 dBm  max 2.25000 dBm  mean 0.500000 dBm  sd 1.75000 dBm");
    // Each figure picks its own prefix: the zero deviation stays in V beside values in mV.
    EXPECT_EQ(Statistics_Text({1, 0.004, 0.004, 0.004, 0}, Quantity::Volts),
              "1 point  min 4.00000 mV  max 4.00000 mV  mean 4.00000 mV  sd 0.00000 V");
    EXPECT_EQ(Statistics_Text({0, NAN, NAN, NAN, NAN}, Quantity::Volts), "0 points");
    // The sixth field counts readings that are not finite; left out, it is zero and adds no text.
    EXPECT_EQ(Statistics_Text({0, NAN, NAN, NAN, NAN, 1}, Quantity::dBV), "0 points  1 not finite");
    EXPECT_EQ(Duration_Text(12'345), "12.345 s");
    EXPECT_EQ(Duration_Text(-1500), "-1.500 s");
    EXPECT_EQ(Duration_Text(303'200), "00:05:03.200");
    EXPECT_EQ(Duration_Text(2 * 86'400'000LL + 3'600'000), "2 d 01:00:00.000");
    EXPECT_EQ(Pointer_Text(static_cast<double>(At(2025, 12, 14, 9, 5, 7) + 250), 0.123456, Quantity::Volts),
              "pointer 14-12-25 09:05:07.250  123.456 mV");
    // Differences run from A to B: -4.5 less -5.0 gives 0.5.
    EXPECT_EQ(Cursor_Text(At(2025, 12, 14, 9, 0, 0), At(2025, 12, 14, 9, 5, 3), -5.0, -4.5, {2, -5, -4.5, -4.75, 0.25},
                          Quantity::dBm),
              "A\u2192B  \u0394t 00:05:03.000  \u0394 0.500000 dBm  between: 2 points  min -5.00000 dBm  max -4.50000 "
              "dBm  mean -4.75000 dBm  sd 0.250000 dBm");
    EXPECT_EQ(Time_Back_Text(1, 3601, At(2025, 10, 26, 2, 59, 59), At(2025, 10, 26, 2, 0, 0)),
              "time steps back at line 3601, from 26-10-25 02:59:59 to 26-10-25 02:00:00");
    EXPECT_EQ(Time_Back_Text(3, 12, At(2025, 10, 26, 2, 59, 59), At(2025, 10, 26, 2, 0, 0)),
              "time steps back at line 12, from 26-10-25 02:59:59 to 26-10-25 02:00:00; 3 times in all");
}

TEST(Readout_Text, Point_And_Statistics)
{
    Check_Texts();
}

TEST(Readout_Text, Point_And_Statistics_Under_A_Decimal_Comma_Locale)
{
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
    Check_Texts();
    // The locale belongs to the whole process, so leaving it changed would reach tests that run
    // later.
    std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
