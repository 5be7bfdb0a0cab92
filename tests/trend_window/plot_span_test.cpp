// Zooming keeps the point under the pointer in place; panning moves by a
// share of the span; fitting shows all with room above and below.
#include <gtest/gtest.h>

#include <cmath>

#include "trend/plot_span.h"

namespace {

TEST(Plot_Span, Zoom_Keeps_The_Point_Under_The_Pointer)
{
    const Plot_Span span{1'000'000, 2'000'000, -10, 30};
    struct Case {
        double factor;
        double at_t;
        double at_v;
    };
    for (const Case c :
         {Case{0.5, 1'250'000, 0}, Case{0.8, 1'999'000, 29}, Case{2.0, 1'000'000, -10}, Case{1e-6, 1'500'000, 10}}) {
        const Plot_Span zoomed = Zoom_Values(Zoom_Time(span, c.factor, c.at_t), c.factor, c.at_v);
        const double before_t = (c.at_t - span.t0) / (span.t1 - span.t0);
        const double after_t = (c.at_t - zoomed.t0) / (zoomed.t1 - zoomed.t0);
        EXPECT_NEAR(before_t, after_t, 1.0 / (zoomed.t1 - zoomed.t0)) << c.factor;
        EXPECT_NEAR((c.at_v - span.v0) / (span.v1 - span.v0), (c.at_v - zoomed.v0) / (zoomed.v1 - zoomed.v0), 1e-9);
        EXPECT_GE(zoomed.t1 - zoomed.t0, Min_Time_Span_Ms);
    }
    EXPECT_EQ(Zoom_Time(span, 0.5, 1'500'000).t1 - Zoom_Time(span, 0.5, 1'500'000).t0, 500'000);
}

TEST(Plot_Span, Pan_Fit_And_End)
{
    const Plot_Span span{0, 10'000, 0, 2};
    const Plot_Span moved = Pan(span, 0.1, -0.5);
    EXPECT_EQ(moved.t0, 1'000);
    EXPECT_EQ(moved.t1, 11'000);
    EXPECT_DOUBLE_EQ(moved.v0, -1);
    EXPECT_DOUBLE_EQ(moved.v1, 1);

    const Plot_Span fitted = Fitted_Span(5'000, 65'000, 1, 3);
    EXPECT_EQ(fitted.t0, 5'000);
    EXPECT_EQ(fitted.t1, 65'000);
    EXPECT_DOUBLE_EQ(fitted.v0, 0.9);
    EXPECT_DOUBLE_EQ(fitted.v1, 3.1);

    // One point: a minute around it and a span around its value.
    const Plot_Span one = Fitted_Span(5'000, 5'000, -20, -20);
    EXPECT_LT(one.t0, 5'000);
    EXPECT_GT(one.t1, 5'000);
    EXPECT_LT(one.v0, -20);
    EXPECT_GT(one.v1, -20);
    // The widest values do not overflow.
    const Plot_Span widest = Fitted_Span(0, 1'000, -1.7e308, 1.7e308);
    EXPECT_TRUE(std::isfinite(widest.v0) && std::isfinite(widest.v1) && widest.v1 > widest.v0);

    const Plot_Span ending = Ending_At(span, 42'000);
    EXPECT_EQ(ending.t1, 42'000);
    EXPECT_EQ(ending.t0, 32'000);
}

TEST(Plot_Span, Zooming_Out_Stops_At_A_Century)
{
    Plot_Span span{1'765'000'000'000, 1'765'000'060'000, 0, 1};
    for (int press = 0; press < 100; ++press)
        span = Zoom_Time(span, 2.0, static_cast<double>(span.t0 + span.t1) / 2);
    EXPECT_EQ(span.t1 - span.t0, Max_Time_Span_Ms);
    // Still around where it was: the middle of the minute zoomed out from.
    EXPECT_NEAR(static_cast<double>(span.t0 + span.t1) / 2, 1'765'000'030'000.0, 1.0);
}

}  // namespace
