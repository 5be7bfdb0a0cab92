// The hover and statistics texts, under a decimal-comma locale too.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "trend/core/civil_time.h"
#include "trend/readout_text.h"

namespace {

std::int64_t At(int year, int month, int day, int hour, int minute, int second)
{
    return Civil_Ms(Local_Time{year, month, day, hour, minute, second, 0});
}

void Check_Texts()
{
    EXPECT_EQ(Point_Text(At(2025, 12, 14, 9, 5, 7), -5.16, Quantity::dBm, 19753, 3),
              "14-12-25 09:05:07  -5.16 dBm  count 19753  range 3");
    EXPECT_EQ(Point_Text(At(2026, 1, 1, 0, 0, 0), 0.12346, Quantity::Volts, -1, 0),
              "1-1-26  0.12346 Volts  count -1  range 0");
    EXPECT_EQ(Value_Text(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(Value_Text(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(Value_Text(1.5e-7), "1.5e-07");
    EXPECT_EQ(Statistics_Text({3, -1.5, 2.25, 0.5, 1.75}), "3 points  min -1.5  max 2.25  mean 0.5  sd 1.75");
    EXPECT_EQ(Statistics_Text({1, 4, 4, 4, 0}), "1 point  min 4  max 4  mean 4  sd 0");
    EXPECT_EQ(Statistics_Text({0, NAN, NAN, NAN, NAN}), "0 points");
    EXPECT_EQ(Statistics_Text({2, 1, 3, 2, 1.5, 7}), "2 points  min 1  max 3  mean 2  sd 1.5  7 not finite");
    EXPECT_EQ(Statistics_Text({0, NAN, NAN, NAN, NAN, 1}), "0 points  1 not finite");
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
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
    Check_Texts();
    std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
