// The plot's time across the clock moving forward: the hour skipped takes no
// room, and every time the clock showed maps there and back unchanged.
#include <gtest/gtest.h>

#include <cstdint>

#include "trend/core/clock_change.h"

namespace {

constexpr std::int64_t Hour = 3'600'000;
constexpr std::int64_t Two_O_Clock = 7'200'000;  // the clock jumps from here to three

TEST(Clock_Steps, The_Hour_Skipped_Takes_No_Room)
{
    Clock_Steps steps;
    steps.Add(Two_O_Clock + Hour, Hour);
    steps.Add(Two_O_Clock + Hour, Hour);  // a second file saw the same step
    struct Case {
        std::int64_t clock, elapsed;
    };
    const Case cases[] = {{0, 0},
                          {Two_O_Clock - 1000, Two_O_Clock - 1000},
                          {Two_O_Clock + Hour, Two_O_Clock},
                          {Two_O_Clock + Hour + 7000, Two_O_Clock + 7000}};
    for (const Case& c : cases) {
        EXPECT_EQ(steps.Elapsed_Of(c.clock), c.elapsed) << c.clock;
        EXPECT_EQ(steps.Clock_Of(c.elapsed), c.clock) << c.elapsed;
        EXPECT_EQ(steps.Clock_Of(static_cast<double>(c.elapsed)), static_cast<double>(c.clock)) << c.elapsed;
    }
    // 01:59:52 to 03:00:07 on the clock is 15 s on the plot, in two pieces.
    const auto pieces = steps.Pieces(Two_O_Clock - 8000, Two_O_Clock + 7000);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].clock_t0, Two_O_Clock - 8000);
    EXPECT_EQ(pieces[0].clock_t1, Two_O_Clock - 1);
    EXPECT_EQ(pieces[1].clock_t0, Two_O_Clock + Hour);
    EXPECT_EQ(pieces[1].clock_t1, Two_O_Clock + Hour + 7000);
    // A span wholly after the step is one piece, moved by the hour.
    const auto after = steps.Pieces(Two_O_Clock + 1000, Two_O_Clock + 5000);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].clock_t0, Two_O_Clock + Hour + 1000);
    EXPECT_EQ(after[0].clock_t1, Two_O_Clock + Hour + 5000);
}

TEST(Clock_Steps, Without_A_Step_The_Times_Are_The_Clocks)
{
    const Clock_Steps steps;
    EXPECT_TRUE(steps.Empty());
    EXPECT_EQ(steps.Elapsed_Of(Two_O_Clock), Two_O_Clock);
    EXPECT_EQ(steps.Clock_Of(Two_O_Clock), Two_O_Clock);
    ASSERT_EQ(steps.Pieces(0, Two_O_Clock).size(), 1u);
}

}  // namespace
