/*
 * Checks the ticks chosen for a time axis and for a value axis: first against tables of exact
 * labels, then on random spans against rules that hold at any zoom. Time_Ticks and Value_Ticks
 * take both ends and the largest number of ticks, and give back positions with labels. The random
 * generators have fixed seeds, so a failure comes back on the next run. The value rules are run a
 * second time under a locale with a decimal comma.
 */
#include "trend/core/ticks.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <random>
#include <set>

#include "output/core/date_time.h"
#include "tests/trend/civil_ms.h"

namespace {

// Keeps the texts and drops the positions, so a whole axis compares with one list and a failure
// prints both.
std::vector<std::string> Labels(const std::vector<Tick>& ticks)
{
    std::vector<std::string> labels;
    for (const Tick& tick : ticks)
        labels.push_back(tick.label);
    return labels;
}

using Texts = std::vector<std::string>;

TEST(Time_Ticks, PickARoundStepAndLabelItToSuit)
{
    struct Case {
        std::int64_t t0, t1;
        int max_ticks;
        Texts labels;
    };
    // A label shows as much as its step and span need. 100 ms with room for 6 gives steps of 20 ms
    // and two decimals; 10 ms with room for 3 gives steps of 5 ms and three. A span of days puts
    // the date before the hour, and days that run into a new year carry the year too.
    const Case cases[] = {
        {Ms(2025, 12, 14, 9, 5, 0),
         Ms(2025, 12, 14, 9, 5, 4),
         6,
         {"09:05:00", "09:05:01", "09:05:02", "09:05:03", "09:05:04"}},
        {Ms(2025, 12, 14, 9, 5, 0),
         Ms(2025, 12, 14, 9, 5, 0) + 100,
         6,
         {"09:05:00.00", "09:05:00.02", "09:05:00.04", "09:05:00.06", "09:05:00.08", "09:05:00.10"}},
        {Ms(2025, 12, 14, 9, 5, 0) + 1, Ms(2025, 12, 14, 9, 5, 0) + 11, 3, {"09:05:00.005", "09:05:00.010"}},
        {Ms(2025, 12, 14, 9, 4, 58), Ms(2025, 12, 14, 9, 5, 31), 4, {"09:05:00", "09:05:15", "09:05:30"}},
        {Ms(2025, 12, 14, 9, 0, 1), Ms(2025, 12, 14, 10, 0, 0), 5, {"09:15", "09:30", "09:45", "10:00"}},
        {Ms(2025, 12, 14, 23, 1), Ms(2025, 12, 15, 2, 59), 5, {"00:00", "01:00", "02:00"}},
        {Ms(2025, 12, 14, 7), Ms(2025, 12, 16, 7), 5, {"14-12 12:00", "15-12 00:00", "15-12 12:00", "16-12 00:00"}},
        {Ms(2025, 12, 10), Ms(2025, 12, 25), 4, {"15-12", "22-12"}},  // weeks start on Monday
        {Ms(2025, 12, 29), Ms(2026, 1, 2), 5, {"29-12-25", "30-12-25", "31-12-25", "1-1-26", "2-1-26"}},
        {Ms(2025, 2, 1), Ms(2026, 1, 1), 5, {"1-4-25", "1-7-25", "1-10-25", "1-1-26"}},
        {Ms(2019, 5, 1), Ms(2026, 5, 1), 5, {"2020", "2022", "2024", "2026"}},
    };
    // Room for thousands of labels: seconds over more than a day keep their date and seconds.
    const std::vector<Tick> many = Time_Ticks(Ms(2025, 12, 14, 23, 59, 30), Ms(2025, 12, 16), 5000);
    // The span is 86,430 s, and divided by 5000 it gives 17.3 s, so the next round step is 30 s:
    // first 23:59:30, then midnight. The check has to stop the test here, as front() on an empty
    // vector is undefined.
    ASSERT_FALSE(many.empty());
    EXPECT_EQ(many.front().label, "14-12 23:59:30");
    EXPECT_EQ(many[1].label, "15-12 00:00:00");
    for (const Case& c : cases)
        EXPECT_EQ(Labels(Time_Ticks(c.t0, c.t1, c.max_ticks)), c.labels) << c.t0 << ".." << c.t1;
}

// A view following a file moves along at one width: its step never changes
// with where the span happens to lie.
TEST(Time_Ticks, AMovingSpanKeepsItsStep)
{
    std::mt19937_64 random(5);
    for (const std::int64_t width : {std::int64_t{330'000}, std::int64_t{599'000}, std::int64_t{4'000},
                                     std::int64_t{90'000'000}, std::int64_t{40 * Ms_Per_Day}}) {
        for (const int max_ticks : {5, 7, 11}) {
            double step = 0;
            std::int64_t t0 = Ms(2025, 12, 14, 9);
            for (int move = 0; move < 200; ++move) {
                // Moves on by 0 to 1699 ms, so the start falls at ever other places between two
                // ticks.
                t0 += static_cast<std::int64_t>(random() % 1700);
                const std::vector<Tick> ticks = Time_Ticks(t0, t0 + width, max_ticks);
                ASSERT_GE(ticks.size(), 1u) << width;
                // One tick alone gives no distance to measure. The first move that shows two ticks
                // sets the step the later ones are held to.
                if (ticks.size() < 2)
                    continue;
                const double now = ticks[1].position - ticks[0].position;
                if (step == 0)
                    step = now;
                // From 28 days on a step may be a number of months, and months differ in length,
                // so the distance between ticks may change there without the step having changed.
                if (width < 28 * Ms_Per_Day) {
                    ASSERT_EQ(now, step) << "width " << width << " at " << t0;
                }
            }
        }
    }
}

// Whatever the span and the room: ticks inside it, increasing, no more than
// asked, on whole units of their step, and no two labels alike.
TEST(Time_Ticks, StayInsideOrderedRoundAndDistinctAtEveryZoom)
{
    std::mt19937_64 random(2);
    const std::int64_t start = Ms(2024, 1, 1);
    // From 3 seconds to 400,000,000,000 ms, about 12.7 years, so that steps from parts of a second
    // up to years come up.
    for (const std::int64_t span :
         {std::int64_t{3'000}, std::int64_t{50'000}, std::int64_t{700'000}, std::int64_t{5'000'000},
          std::int64_t{80'000'000}, std::int64_t{400'000'000}, std::int64_t{3'000'000'000},
          std::int64_t{40'000'000'000}, std::int64_t{400'000'000'000}}) {
        for (int round = 0; round < 20; ++round) {
            const std::int64_t t0 = start + static_cast<std::int64_t>(random() % 100'000'000'000);
            const std::int64_t t1 = t0 + span;
            const int max_ticks = 2 + static_cast<int>(random() % 15);
            const std::vector<Tick> ticks = Time_Ticks(t0, t1, max_ticks);
            SCOPED_TRACE(testing::Message() << t0 << " + " << span << " max " << max_ticks);
            ASSERT_LE(ticks.size(), static_cast<std::size_t>(max_ticks));
            // The step is the span's width over the room, and steps grow at
            // most 2.5 times: with room for four, one at least is inside.
            if (span >= 2000 && max_ticks >= 4) {
                ASSERT_GE(ticks.size(), 1u);
            }
            std::set<std::string> labels;
            for (std::size_t i = 0; i < ticks.size(); ++i) {
                // Nothing is lost in the cast: a double holds whole numbers exactly up to 2^53,
                // which is some 285,000 years of milliseconds.
                const auto t = static_cast<std::int64_t>(ticks[i].position);
                EXPECT_GE(t, t0);
                EXPECT_LE(t, t1);
                if (i > 0) {
                    EXPECT_GT(ticks[i].position, ticks[i - 1].position);
                }
                if (ticks.size() > 1 && ticks[1].position - ticks[0].position >= 1000) {
                    EXPECT_EQ(t % 1000, 0) << ticks[i].label;
                }
                const Local_Time c = Civil_Of_Ms(t);
                // No month is shorter than 28 days, so a distance this long is taken for a step of
                // months or years, whose ticks belong on the first of a month at midnight.
                if (ticks.size() > 1 && ticks[1].position - ticks[0].position >= 28.0 * Ms_Per_Day) {
                    EXPECT_TRUE(c.day == 1 && c.hour == 0) << ticks[i].label;
                }
                // insert() gives false in second when the label is already in the set, that is,
                // when two ticks read alike.
                EXPECT_TRUE(labels.insert(ticks[i].label).second) << "twice: " << ticks[i].label;
            }
        }
    }
}

TEST(Value_Ticks, StepByOneTwoOrFiveWithJustTheDecimalsNeeded)
{
    struct Case {
        double lo, hi;
        int max_ticks;
        Texts labels;
    };
    // With room for 5, steps of 0.2 from 0 to 1 would need 6 ticks, so the step becomes 0.5. From
    // -1 to 1499.9 the tick at 1500 falls just outside and is left out. The labels of one axis
    // share their number of decimals, hence "0.0" beside "0.2".
    const Case cases[] = {
        {0, 1, 6, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        {0, 1, 5, {"0.0", "0.5", "1.0"}},
        {-18.2, -18.1, 5, {"-18.20", "-18.15", "-18.10"}},
        {-1, 1499.9, 4, {"0", "500", "1000"}},
        {0.12345678, 0.12345691, 3, {"0.12345680", "0.12345685", "0.12345690"}},
        {0.00007, 0.00009, 3, {"0.00007", "0.00008", "0.00009"}},
        {-250, 250, 3, {"-200", "0", "200"}},
        {77000, 82000, 3, {"78000", "80000", "82000"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Labels(Value_Ticks(c.lo, c.hi, c.max_ticks)), c.labels) << c.lo << ".." << c.hi;
}

void Expect_Value_Tick_Properties()
{
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> exponent(-9, 6), unit(-1, 1);
    for (int round = 0; round < 2000; ++round) {
        const double scale = std::pow(10.0, exponent(random));
        // The start may lie ten times as far from zero as the span is wide, so the labels often
        // need more digits than the size of the span alone suggests.
        const double a = unit(random) * scale * 10, b = a + std::fabs(unit(random)) * scale;
        const int max_ticks = 2 + static_cast<int>(random() % 12);
        const std::vector<Tick> ticks = Value_Ticks(a, b, max_ticks);
        SCOPED_TRACE(testing::Message() << a << ".." << b << " max " << max_ticks);
        ASSERT_LE(ticks.size(), static_cast<std::size_t>(max_ticks));
        // One tick at least whenever the span has any width; only when both ends are equal may
        // there be none.
        ASSERT_GE(ticks.size(), b > a ? 1u : 0u);
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_GE(ticks[i].position, a);
            EXPECT_LE(ticks[i].position, b);
            if (i > 0) {
                EXPECT_GT(ticks[i].position, ticks[i - 1].position);
            }
            // The label is the position's own decimal, read with "." whatever the locale.
            double read = 0;
            const std::string& label = ticks[i].label;
            // from_chars takes no notice of the locale and stops at a comma, so "0,5" would leave
            // result.ptr short of the end and fail.
            const auto result = std::from_chars(label.data(), label.data() + label.size(), read);
            ASSERT_TRUE(result.ec == std::errc() && result.ptr == label.data() + label.size()) << label;
            // Equal to the last bit: the position has to be the double nearest to the label's
            // decimal. A bare product would not do, since 3 * 0.1 gives 0.30000000000000004 and
            // not 0.3.
            EXPECT_EQ(read, ticks[i].position) << label;
        }
    }
}

TEST(Value_Ticks, LieInsideInOrderAndReadBackAsTheirPositions)
{
    Expect_Value_Tick_Properties();
}

TEST(Value_Ticks, LabelsIgnoreADecimalCommaLocale)
{
    // Copied into a string, because a later setlocale call may overwrite the text the pointer
    // leads to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
    EXPECT_EQ(Labels(Value_Ticks(-18.2, -18.1, 5)), (Texts{"-18.20", "-18.15", "-18.10"}));
    EXPECT_EQ(Labels(Time_Ticks(Ms(2025, 12, 14, 7), Ms(2025, 12, 16, 7), 5)),
              (Texts{"14-12 12:00", "15-12 00:00", "15-12 12:00", "16-12 00:00"}));
    // The seed inside is fixed, so these are the same 2000 spans as in the test above. A failed
    // ASSERT in there returns from that function alone, and the locale is still put back below.
    Expect_Value_Tick_Properties();
    // The locale belongs to the whole process, so tests that run after this one would otherwise
    // inherit the decimal comma.
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
