/*
 * Checks the straight line through two calibration points, each a reading paired with a count: m
 * is the reading per count and b the reading at count 0. Ordinary points are compared exactly or
 * within rounding, and the widest count span shows that the difference is not taken in 32 bits.
 * Two points at one count define no line, and there the tests pin the kind of non-finite result.
 */
#include "calibration/core/calibration_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

TEST(Compute_Calibration, Two_Decades_Apart_Give_Exact_Slope_And_Zero_Offset)
{
    const Calibration_Line line = Compute_Calibration(0.1, 1.1, 1000, 11000);
    EXPECT_EQ(line.m, 0.0001);
    EXPECT_EQ(line.b, 0.0);
    // -0.0 compares equal to 0.0, so only the sign bit can tell that the offset is a positive
    // zero.
    EXPECT_FALSE(std::signbit(line.b));
}

TEST(Compute_Calibration, Order_Of_The_Points_Does_Not_Matter)
{
    const Calibration_Line forward = Compute_Calibration(0.1, 1.1, 1000, 11000);
    const Calibration_Line swapped = Compute_Calibration(1.1, 0.1, 11000, 1000);
    // Swapping the points negates both differences, so their quotient is the same to the last bit;
    // the offset may round differently.
    EXPECT_EQ(swapped.m, forward.m);
    EXPECT_NEAR(swapped.b, forward.b, 1e-15);

    const Calibration_Line irregular = Compute_Calibration(0.35, 1.7, 2345, 27001);
    const Calibration_Line irregular_swapped = Compute_Calibration(1.7, 0.35, 27001, 2345);
    EXPECT_EQ(irregular_swapped.m, irregular.m);
    EXPECT_NEAR(irregular_swapped.b, irregular.b, 1e-15);
}

TEST(Compute_Calibration, Higher_Reading_At_Lower_Count_Gives_Negative_Slope)
{
    const Calibration_Line line = Compute_Calibration(0.1, 1.1, 11000, 1000);
    EXPECT_EQ(line.m, -0.0001);
    EXPECT_DOUBLE_EQ(line.b, 1.2);
}

TEST(Compute_Calibration, Count_Difference_Is_Exact_Across_The_Whole_Range)
{
    // Opposite signs.
    const Calibration_Line across_zero = Compute_Calibration(-1.0, 1.0, -1000, 1000);
    EXPECT_EQ(across_zero.m, 0.001);
    EXPECT_EQ(across_zero.b, 0.0);

    // The widest span, 2^32 - 1, in both directions: a 32-bit difference
    // would wrap to -1 or 1.
    const Calibration_Line widest = Compute_Calibration(0.0, 4294967295.0, INT32_MIN, INT32_MAX);
    EXPECT_EQ(widest.m, 1.0);
    // The line passes through reading 0 at count -2^31, so b = 0 - 1 * -2147483648.
    EXPECT_EQ(widest.b, 2147483648.0);

    const Calibration_Line widest_down = Compute_Calibration(0.0, -4294967295.0, INT32_MAX, INT32_MIN);
    EXPECT_EQ(widest_down.m, 1.0);
    EXPECT_EQ(widest_down.b, -2147483647.0);
}

struct Equal_Counts_Case {
    double low_reading;
    double high_reading;
    std::int32_t count;
    const char* m;  // "+inf", "-inf" or "nan"
    const char* b;
};

// Turns a result into text, because NaN equals nothing, itself included, and could not be compared
// directly.
std::string Kind_Of(double x)
{
    if (std::isnan(x)) {
        return "nan";
    }
    if (std::isinf(x)) {
        return x > 0 ? "+inf" : "-inf";
    }
    return "finite";
}

TEST(Compute_Calibration, Equal_Counts_Give_Infinities_Or_Not_A_Number)
{
    // b is not-a-number when the count is 0 or m is; otherwise the infinity
    // of the sign opposite to count * m.
    const Equal_Counts_Case cases[] = {
        {0.1, 1.1, 0, "+inf", "nan"},  // Apply before any capture
        {1.1, 0.1, 0, "-inf", "nan"},   {0.5, 0.5, 0, "nan", "nan"},           {0.5, 0.5, 7, "nan", "nan"},
        {0.1, 1.1, 7, "+inf", "-inf"},  {0.1, 1.1, -7, "+inf", "+inf"},        {1.1, 0.1, 7, "-inf", "+inf"},
        {1.1, 0.1, -7, "-inf", "-inf"}, {0.1, 1.1, INT32_MIN, "+inf", "+inf"}, {1.1, 0.1, INT32_MAX, "-inf", "+inf"},
    };
    for (const Equal_Counts_Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low_reading) + " -> " + std::to_string(c.high_reading) + " at count " +
                     std::to_string(c.count));
        // At count 7, readings 0.1 and 1.1 give m = 1.0 / 0 = +inf and b = 0.1 - 7 * inf = -inf.
        const Calibration_Line line = Compute_Calibration(c.low_reading, c.high_reading, c.count, c.count);
        EXPECT_EQ(Kind_Of(line.m), c.m);
        EXPECT_EQ(Kind_Of(line.b), c.b);
    }
}

}  // namespace
