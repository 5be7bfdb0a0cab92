/*
 * Checks Series against plain recomputations over the same points. The helpers make points, append
 * them through Line_At and compare the answers of the series with loops over the whole list:
 * Direct_Envelope for the minimum and maximum of each column, Expect_Statistics for the mean and
 * the spread. An envelope is asked of one run at a time, so it must be compared with the points of
 * that run alone, while statistics are compared with the points of all runs. The random generators
 * have fixed seeds, so a failing round comes back on the next execution.
 */
#include "trend/core/series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

struct Point {
    std::int64_t time;
    double value;
};

// The value goes into dbm, so only a series appended with Quantity::dBm holds it. The range
// follows from the count, 12 giving 2, which is the range a test expects where it sets none
// itself.
Data_Line Line_At(std::int64_t time, double value, std::int32_t count = 0)
{
    Data_Line line;
    line.time_ms = time;
    line.dbm = value;
    line.count = count;
    line.range = count % 10;
    return line;
}

Series Series_Of(const std::vector<Point>& points)
{
    Series series;
    for (const Point& p : points)
        series.Append(Line_At(p.time, p.value), Quantity::dBm);
    return series;
}

// Seconds apart as a logger writes them, with runs of equal times, long
// gaps, and now and then a value the plot cannot show.
std::vector<Point> Random_Points(std::mt19937_64& random, std::size_t n)
{
    std::vector<Point> points;
    std::int64_t t = 1'700'000'000'000;
    std::normal_distribution<double> noise(-5.0, 3.0);
    std::uniform_int_distribution<int> dice(0, 99);
    for (std::size_t i = 0; i < n; ++i) {
        const int roll = dice(random);
        // Of 100 rolls, 10 repeat the time, 85 step one second and 5 leap an hour. Time never goes
        // back, so all the points make a single run.
        t += roll < 10 ? 0 : roll < 95 ? 1000 : 3'600'000;
        double v = noise(random);
        // Rolls 3 and 4 are among those that leave the time alone, so a value that is not finite
        // shares its time with the point before it, or with the start time if it comes first.
        if (roll == 3)
            v = NaN;
        if (roll == 4)
            v = -Inf;
        points.push_back({t, v});
    }
    return points;
}

// What a column should hold, straight from the definition: every point
// whose (time - t0) * columns / (t1 - t0) falls in [c, c + 1).
std::vector<Series::Column> Direct_Envelope(const std::vector<Point>& points, std::int64_t t0, std::int64_t t1,
                                            int columns)
{
    std::vector<Series::Column> out(static_cast<std::size_t>(columns), Series::Column{0, 0, false});
    for (const Point& p : points) {
        // The window is half open: a point at t0 counts, one at t1 does not. Without this test a
        // point at t1 would get the index `columns`, one past the end of the vector.
        if (p.time < t0 || p.time >= t1 || !std::isfinite(p.value))
            continue;
        // The product is taken in 128 bits so that a long span times many columns cannot overflow,
        // and the division rounds down. With t0 = 0, t1 = 10 and 3 columns, time 3 gives 9 / 10 =
        // 0 and time 4 gives 12 / 10 = 1.
        const auto c = static_cast<std::size_t>(static_cast<__int128>(p.time - t0) * columns / (t1 - t0));
        Series::Column& column = out[c];
        // The first point sets both bounds. Starting from the zeros of an empty column would leave
        // a false maximum of 0 over negative readings.
        if (!column.any)
            column = Series::Column{p.value, p.value, true};
        column.min = std::min(column.min, p.value);
        column.max = std::max(column.max, p.value);
    }
    return out;
}

// The points of a series in one run: all of them, as most files have it.
void Expect_Envelope(const Series& series, const std::vector<Point>& points, std::int64_t t0, std::int64_t t1,
                     int columns, std::size_t run = 0)
{
    SCOPED_TRACE(testing::Message() << "t0 " << t0 << " t1 " << t1 << " columns " << columns << " run " << run);
    std::vector<Series::Column> got;
    series.Envelope(series.Run_At(run), t0, t1, columns, got);
    const std::vector<Series::Column> want = Direct_Envelope(points, t0, t1, columns);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t c = 0; c < want.size(); ++c) {
        // Equal min and max: every point inside, and both bounds attained by a point.
        ASSERT_EQ(got[c].any, want[c].any) << "column " << c;
        // The bounds of a column without finite points are not compared; only its `any` flag is.
        if (want[c].any) {
            ASSERT_EQ(got[c].min, want[c].min) << "column " << c;
            ASSERT_EQ(got[c].max, want[c].max) << "column " << c;
        }
    }
}

void Expect_Envelopes_At_Several_Zooms(const Series& series, const std::vector<Point>& points, std::mt19937_64& random,
                                       std::size_t run = 0)
{
    const auto by_time = [](const Point& a, const Point& b) { return a.time < b.time; };
    const std::int64_t first = std::min_element(points.begin(), points.end(), by_time)->time;
    const std::int64_t last = std::max_element(points.begin(), points.end(), by_time)->time;
    // The whole file, then ever narrower windows down to columns far
    // narrower than the points' spacing.
    Expect_Envelope(series, points, first, last + 1, 1, run);
    // The end of the window is exclusive, so it takes last + 1 to include the last point.
    Expect_Envelope(series, points, first, last + 1, 1000, run);
    Expect_Envelope(series, points, first - 5000, last + 5000, 777, run);
    std::uniform_int_distribution<std::int64_t> anywhere(first - 10'000, last + 10'000);
    // At 7 ms over 1921 columns a column is far shorter than a millisecond, so most columns must
    // come out empty even where a point is in view.
    for (const std::int64_t width : {std::int64_t{100'000'000}, std::int64_t{3'600'000}, std::int64_t{60'000},
                                     std::int64_t{3'000}, std::int64_t{7}}) {
        for (int round = 0; round < 5; ++round) {
            const std::int64_t t0 = anywhere(random);
            for (const int columns : {1, 3, 640, 1921})
                Expect_Envelope(series, points, t0, t0 + width, columns, run);
        }
    }
    // Column edges a hair past whole seconds: a point on the second belongs
    // to the column before the edge.
    for (int round = 0; round < 5; ++round) {
        // With 10 columns the window is 10001 ms and the second column starts at 1000.1 ms. A
        // point 1000 ms after t0 gives 1000 * 10 / 10001 = 0, so it still belongs to the first
        // column; an edge rounded down to 1000 would move it to the second.
        const std::int64_t t0 = points[random() % points.size()].time;
        for (const int columns : {10, 640})
            Expect_Envelope(series, points, t0, t0 + 1000 * columns + 1, columns, run);
    }
}

// Unlike an envelope, statistics include both ends of their span: a point at t1 counts. The
// reference works in long double and in two passes, mean first and then deviations, so that its
// own rounding stays well below the tolerances.
void Expect_Statistics(const Series& series, const std::vector<Point>& points, std::int64_t t0, std::int64_t t1,
                       double stddev_tolerance = 1e-9)
{
    SCOPED_TRACE(testing::Message() << "stats t0 " << t0 << " t1 " << t1);
    std::vector<long double> values;
    for (const Point& p : points)
        if (p.time >= t0 && p.time <= t1 && std::isfinite(p.value))
            values.push_back(p.value);
    const Series::Statistics got = series.Stats(t0, t1);
    ASSERT_EQ(got.points, values.size());
    if (values.empty()) {
        // With no finite point the mean is not-a-number. The return is needed, as the lines below
        // divide by the number of values and dereference the smallest and largest of them.
        EXPECT_TRUE(std::isnan(got.mean));
        return;
    }
    const long double mean = std::accumulate(values.begin(), values.end(), 0.0L) / values.size();
    long double squares = 0;
    for (const long double v : values)
        squares += (v - mean) * (v - mean);
    // This is the sample deviation, divided by n - 1, so a single value is given a spread of 0
    // rather than 0 / 0.
    const long double stddev = values.size() > 1 ? std::sqrt(squares / (values.size() - 1)) : 0;
    EXPECT_EQ(got.min, static_cast<double>(*std::min_element(values.begin(), values.end())));
    EXPECT_EQ(got.max, static_cast<double>(*std::max_element(values.begin(), values.end())));
    EXPECT_NEAR(got.mean, static_cast<double>(mean), 1e-12 * (1 + std::fabs(static_cast<double>(mean))));
    // The tolerance is relative to the spread. When the spread is 0 only 1e-300 remains, so the
    // result has to be 0 for all practical purposes.
    EXPECT_NEAR(got.stddev, static_cast<double>(stddev), stddev_tolerance * static_cast<double>(stddev) + 1e-300);
}

void Expect_File_Order(const Series& series, const std::vector<Point>& points)
{
    ASSERT_EQ(series.Size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        ASSERT_EQ(series.Time(i), points[i].time) << i;
        const double v = series.Value(i);
        // Not-a-number is unequal to itself, so two of them have to be matched by isnan.
        ASSERT_TRUE(v == points[i].value || (std::isnan(v) && std::isnan(points[i].value))) << i;
    }
}

TEST(Series, EnvelopeHoldsEveryPointAndNothingElseAtEveryZoom)
{
    std::mt19937_64 random(15);
    const std::vector<Point> points = Random_Points(random, 50'000);
    const Series series = Series_Of(points);
    Expect_File_Order(series, points);
    EXPECT_EQ(series.Runs(), 1u);
    Expect_Envelopes_At_Several_Zooms(series, points, random);
}

TEST(Series, ColumnStartsAreWhereTheEnvelopeDividesTheSpan)
{
    std::mt19937_64 random(11);
    for (int round = 0; round < 200; ++round) {
        const std::int64_t t0 = static_cast<std::int64_t>(random() % 1'000'000) - 500'000;
        const std::int64_t t1 = t0 + 1 + static_cast<std::int64_t>(random() % 100'000);
        const int columns = 1 + static_cast<int>(random() % 3000);
        EXPECT_EQ(Series::Column_Start(t0, t1, columns, 0), t0);
        EXPECT_EQ(Series::Column_Start(t0, t1, columns, columns), t1);
        for (int probe = 0; probe < 50; ++probe) {
            // A probe lies in [t0, t1), so its column c is at most columns - 1 and c + 1 is still
            // a valid argument. The two checks together fix each start at the first whole
            // millisecond of its column: for 10 ms in 3 columns, column 1 starts at 4, because 3 *
            // 3 / 10 is still 0.
            const std::int64_t t = t0 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(t1 - t0));
            const int c = static_cast<int>((t - t0) * columns / (t1 - t0));
            ASSERT_LE(Series::Column_Start(t0, t1, columns, c), t) << t0 << ' ' << t1 << ' ' << columns;
            ASSERT_GT(Series::Column_Start(t0, t1, columns, c + 1), t) << t0 << ' ' << t1 << ' ' << columns;
        }
    }
}

TEST(Series, StatisticsMatchADirectComputation)
{
    std::mt19937_64 random(7);
    const std::vector<Point> points = Random_Points(random, 20'000);
    const Series series = Series_Of(points);
    const std::int64_t first = points.front().time, last = points.back().time;
    Expect_Statistics(series, points, first, last);
    Expect_Statistics(series, points, first - 1, first - 1);  // nothing
    Expect_Statistics(series, points, first, first);          // the first second alone
    std::uniform_int_distribution<std::int64_t> anywhere(first, last);
    for (int round = 0; round < 40; ++round) {
        // The ends fall on any millisecond, mostly between two points, and come in either order,
        // hence the min and max.
        std::int64_t a = anywhere(random), b = anywhere(random);
        Expect_Statistics(series, points, std::min(a, b), std::max(a, b));
    }
}

TEST(Series, StatisticsKeepTheSpreadOfASteadyReading)
{
    // 2.048 V plus a few counts in the 8th decimal: sums of squares would
    // cancel to nothing here; kept deviations give the spread to 6 digits
    // and better.
    std::vector<Point> points;
    Series series;
    for (int i = 0; i < 100'000; ++i) {
        points.push_back({i * 1000LL, 2.048 + (i % 7) * 1e-8});
        series.Append(Line_At(points.back().time, points.back().value), Quantity::dBm);
    }
    // The factors 0 to 6 have a variance of 4, so the spread is about 2e-8 and its square 4e-16.
    // The mean square is about 4.19, where neighbouring doubles are 8.9e-16 apart, which is more
    // than the whole variance.
    Expect_Statistics(series, points, 0, 100'000'000, 1e-6);
    // This span takes points 12345 to 67890, so it begins and ends in the midst of the data.
    Expect_Statistics(series, points, 12'345'000, 67'890'000, 1e-6);
}

TEST(Series, ValuesThatAreNotFiniteAreCountedAndMarkTheirColumns)
{
    // -Inf dB for 0 V among 5000 readings, one +Inf and one not-a-number:
    // enough for the summaries of several levels to carry the counts.
    Series series;
    const double infinity = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 5000; ++i) {
        double value = -20.0 + (i % 10);
        if (i >= 1000 && i < 1300)
            value = -infinity;
        if (i == 4000)
            value = infinity;
        if (i == 4500)
            value = std::numeric_limits<double>::quiet_NaN();
        series.Append(Line_At(i * 1000LL, value), Quantity::dBm);
    }
    const Series::Statistics all = series.Stats(0, 5'000'000);
    // 300 values of -Inf, one +Inf and one not-a-number make 302. They are left out of `points`
    // and out of the minimum, which stays at -20 despite the -Inf.
    EXPECT_EQ(all.points, 5000u - 302u);
    EXPECT_EQ(all.not_finite, 302u);
    EXPECT_EQ(all.min, -20.0);
    // Points 1100 to 1199, both included, are 100 values of -Inf and nothing else.
    EXPECT_EQ(series.Stats(1'100'000, 1'199'000).not_finite, 100u);
    EXPECT_EQ(series.Stats(1'100'000, 1'199'000).points, 0u);
    // Point 999 is the last one before the -Inf values begin at 1000, so a count above 0 would
    // mean the end was overrun.
    EXPECT_EQ(series.Stats(0, 999'000).not_finite, 0u);

    // Ten columns of 500 s: -Inf in columns 2 (from 1000 s), +Inf in 8, a
    // not-a-number in 9.
    std::vector<Series::Column> columns;
    series.Envelope(series.Run_At(0), 0, 5'000'000, 10, columns);
    ASSERT_EQ(columns.size(), 10u);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        SCOPED_TRACE("column " + std::to_string(c));
        // Each column covers 500 points, and even column 2 has 200 finite ones beside its 300 of
        // -Inf, so every column still has bounds to draw.
        EXPECT_TRUE(columns[c].any);
        // A not-a-number marks its column as low, just as -Inf does.
        EXPECT_EQ(columns[c].low, c == 2 || c == 9);
        EXPECT_EQ(columns[c].high, c == 8);
    }
}

TEST(Series, TheClockSetBackStartsARunOfItsOwn)
{
    // A follow session: batches arrive between repaints, and twice the
    // clock goes back (by an hour, then by a few seconds into a run of
    // equal times). Each stretch is looked up and drawn on its own; the
    // statistics take every point.
    std::mt19937_64 random(3);
    // The expected runs are kept beside the flat list of points: the flat list serves file order
    // and statistics, the separate ones serve the envelopes.
    std::vector<std::vector<Point>> runs(1);
    std::vector<Point> points;
    Series series;
    std::vector<Series::Column> scratch;
    std::int64_t t = 1'000'000'000;
    for (int batch = 0; batch < 60; ++batch) {
        if (batch == 20 || batch == 41) {
            t -= batch == 20 ? 3'600'000 : 5'000;
            runs.emplace_back();
        }
        const int size = batch == 0 ? 1000 : 1 + static_cast<int>(random() % 300);
        for (int i = 0; i < size; ++i) {
            // The first point after a set-back takes no step, so it lies exactly the hour or the 5
            // seconds before the previous point. Everywhere else about a third of the points
            // repeat the time before them.
            if (i > 0 || (batch != 20 && batch != 41))
                t += random() % 3 == 0 ? 0 : 1000;
            points.push_back({t, static_cast<double>(points.size())});  // the value tells the line
            runs.back().push_back(points.back());
            series.Append(Line_At(points.back().time, points.back().value), Quantity::dBm);
        }
        series.Envelope(series.Run_At(series.Runs() - 1), t - 100'000, t, 50,
                        scratch);  // a repaint builds the levels so far
    }
    Expect_File_Order(series, points);
    ASSERT_EQ(series.Runs(), 3u);
    std::size_t begin = 0;
    for (std::size_t run = 0; run < runs.size(); ++run) {
        // Runs are half-open ranges of positions in file order and follow each other without a
        // gap: each begins where the one before it ended.
        EXPECT_EQ(series.Run_At(run).begin, begin);
        EXPECT_EQ(series.Run_At(run).end, begin + runs[run].size());
        begin += runs[run].size();
        Expect_Envelopes_At_Several_Zooms(series, runs[run], random, run);
    }
    const auto by_time = [](const Point& a, const Point& b) { return a.time < b.time; };
    // After a set-back the earliest and latest times need not be those of the first and last
    // lines, so they are sought over all the points.
    EXPECT_EQ(*series.First_Time(), std::min_element(points.begin(), points.end(), by_time)->time);
    EXPECT_EQ(*series.Last_Time(), std::max_element(points.begin(), points.end(), by_time)->time);
    for (int round = 0; round < 20; ++round) {
        const std::int64_t a = points[random() % points.size()].time;
        // The runs may overlap in time, so a window of 400 s can take points from more than one of
        // them.
        Expect_Statistics(series, points, a - 200'000, a + 200'000);
    }
}

TEST(Series, FindsTheFirstAndTheNearestPointInTime)
{
    Series series;
    EXPECT_EQ(series.Runs(), 0u);
    for (const std::int64_t t : {10, 20, 20, 30, 100})
        series.Append(Line_At(t, 1.0), Quantity::dBm);
    struct Case {
        std::int64_t t;
        std::size_t lower_bound, nearest;
    };
    // The times 10, 20, 20, 30, 100 have the indices 0 to 4. Lower_Bound gives the first point not
    // before t, so 21 gives 3, and 500 gives 5, the end of the run. Nearest always names a point:
    // 64 is 34 from 30 and 36 from 100, hence 3, while 66 gives 4. Among equal times it takes the
    // first for 20 itself but the last for 21.
    const Case cases[] = {{-5, 0, 0}, {10, 0, 0}, {11, 1, 0}, {16, 1, 1},  {20, 1, 1},
                          {21, 3, 2}, {64, 4, 3}, {66, 4, 4}, {100, 4, 4}, {500, 5, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(series.Lower_Bound(series.Run_At(0), c.t), c.lower_bound) << c.t;
        EXPECT_EQ(series.Nearest(series.Run_At(0), c.t), c.nearest) << c.t;
    }
}

TEST(Series, KeepsCountRangeAndTheChosenQuantity)
{
    Series series;
    Data_Line line = Line_At(5, 0, 19753);
    line.volts = 0.12346;
    line.dbv = -18.17;
    line.range = 3;
    series.Append(line, Quantity::Volts);
    // Time 4 after 5 sets the clock back, yet positions stay in the order of appending: this is
    // point 1, with the range 2 from its count 12.
    series.Append(Line_At(4, 0, 12), Quantity::Volts);
    ASSERT_EQ(series.Size(), 2u);
    EXPECT_EQ(series.Time(0), 5);
    EXPECT_EQ(series.Value(0), 0.12346);
    EXPECT_EQ(series.Count(0), 19753);
    EXPECT_EQ(series.Range(0), 3);
    EXPECT_EQ(series.Count(1), 12);
    // A range beyond a byte, and one set back in time among the others.
    Data_Line odd = Line_At(6, 0, 1);
    // This is the smallest 32-bit int, written as a difference because 2147483648 by itself does
    // not fit an int.
    odd.range = -2147483647 - 1;
    series.Append(odd, Quantity::Volts);
    Data_Line early = Line_At(1, 0, 2);
    early.range = 300;
    series.Append(early, Quantity::Volts);
    // The ranges of the earlier points must survive the arrival of ones too large for a byte, so
    // all four are read again.
    ASSERT_EQ(series.Size(), 4u);
    EXPECT_EQ(series.Range(0), 3);
    EXPECT_EQ(series.Range(1), 2);
    EXPECT_EQ(series.Range(2), -2147483647 - 1);
    EXPECT_EQ(series.Range(3), 300);
    series.Clear();
    EXPECT_EQ(series.Size(), 0u);
    EXPECT_EQ(series.Runs(), 0u);
    // A cleared series has no run left to look in and must still answer, with `any` false.
    EXPECT_FALSE(series.Extremes(0, 10).any);
}

TEST(Series, AMillionPointsTakeAtMost32BytesEach)
{
    Series series;
    for (int i = 0; i < 1'000'000; ++i)
        series.Append(Line_At(i * 1000LL, i * 0.001), Quantity::dBm);
    std::vector<Series::Column> out;
    // The window covers all the points, the last being at 999,999,000 ms. The call has to precede
    // the measurement, or memory that is taken only on drawing would go uncounted.
    series.Envelope(series.Run_At(0), 0, 1'000'000'000, 1000, out);  // the summaries are built too
    EXPECT_LE(series.Memory_Bytes(), 32u * series.Size()) << series.Memory_Bytes() / double(series.Size());
}

}  // namespace
