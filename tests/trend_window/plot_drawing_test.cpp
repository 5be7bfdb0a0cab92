// The plot as drawn: every point of the span lies on the drawn line, at any
// zoom, whatever the number of points; and the view follows the end of a
// growing file only while it shows that end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <unistd.h>

#include "output/core/data_line.h"
#include "output/core/date_time.h"
#include "trend/plot_layout.h"
#include "trend/plot_painter.h"
#include "trend/plot_widget.h"
#include "trend/trace.h"

namespace {

// The folder carries the process id, so test programs running side by side do not write into each
// other's files. Within one process the same name gives the same file, which is why the tests
// truncate or remove a file before they fill it.
std::filesystem::path Scratch_File(const std::string& name)
{
    const auto folder = std::filesystem::temp_directory_path() / ("trend_window_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder / name;
}

// Time and volts are what the tests vary. The other fields hold fixed values so that the line is a
// whole reading; the traces here are all made for Quantity::Volts.
Data_Line Line_At(std::int64_t time_ms, double volts)
{
    Data_Line line;
    line.time_ms = time_ms;
    line.volts = volts;
    line.dbv = 0;
    line.dbm = 0;
    line.dbr = 0;
    line.count = 100;
    line.range = 3;
    line.volts_decimals = 5;
    return line;
}

// 14 December 2025, one second after midnight.
const std::int64_t Day_Start = Civil_Ms(Local_Time{2025, 12, 14, 0, 0, 1, 0});

// A random walk with spikes, a flat stretch and gaps in time, the shapes a
// wrong envelope or a wrong join gets wrong.
void Write_Walk(const std::filesystem::path& path, int points, std::uint32_t seed)
{
    // The seed fixes the whole walk, so a point reported as missing can be found again by its
    // number.
    std::mt19937 random(seed);
    std::normal_distribution<double> step(0, 0.002);
    std::uniform_int_distribution<int> spike(0, 200);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    double volts = 0.5;
    std::int64_t t = Day_Start;
    for (int i = 0; i < points; ++i) {
        volts = std::clamp(volts + step(random), 0.0, 0.99);
        double shown = volts;
        // About one point in 201 is a spike, and a second draw sends it to the bottom or the top
        // of the range. The walk itself goes on from volts, so a spike lasts one point.
        if (spike(random) == 0)
            shown = spike(random) < 100 ? 0.0 : 0.99;
        if (i > points / 3 && i < points / 3 + 50)
            shown = 0.4;
        // Ten minutes instead of one second at point 0 and at each 997th after it. The first
        // reading therefore lies 600 s after Day_Start, and 60,000 points hold 61 such jumps.
        t += (i % 997 == 0) ? 600'000 : 1000;
        // Rounded to the five decimals that Line_At declares: 0.4012345 becomes 0.40123.
        file << Format_Data_Line(Line_At(t, std::round(shown * 1e5) / 1e5)) << '\n';
    }
}

// The picture together with the layout it was drawn by. The tests need both, as the layout turns a
// time or a value into the pixel to look at.
struct Drawn {
    QImage image;
    Plot_Layout layout;
};

Drawn Draw(const std::vector<std::unique_ptr<Trace>>& traces, const Plot_Span& span, QSize size)
{
    Drawn drawn{QImage(size, QImage::Format_RGB32), {}};
    QPainter painter(&drawn.image);
    // The layout comes from the font metrics of the painter that draws, and from the same span, so
    // that places worked out from it later agree with the picture.
    drawn.layout = Lay_Out_Plot(drawn.image.rect(), painter.fontMetrics(), span);
    Draw_Plot(painter, drawn.layout, span, traces, Plot_Overlay{});
    return drawn;
}

// The pixel column of the envelope column that holds the time: columns of
// equal width over [t0, t1).
int Column_Of(const Plot_Span& span, int columns, std::int64_t t)
{
    // The division rounds down: 50,000 ms into a span of 100,000 ms over 700 columns is column
    // 350. The time has to lie in [t0, t1), since t1 itself would give one column too many. The
    // product is taken in 128 bits, so a long span times the width cannot overflow.
    return static_cast<int>(static_cast<__int128>(t - span.t0) * columns / (span.t1 - span.t0));
}

// Works out for each reading where its pixel should be, from Y_Of and Column_Of, and looks for the
// trace's colour there. That finds a point the drawing lost when it put many readings into one
// column.
TEST(Plot_Drawing, Every_Point_In_The_Span_Lies_On_The_Drawn_Line)
{
    const auto path = Scratch_File("walk.txt");
    Write_Walk(path, 60'000, 7);
    std::vector<std::unique_ptr<Trace>> traces;
    traces.push_back(std::make_unique<Trace>(path.string(), Quantity::Volts, Trace_Colour(0)));
    traces.front()->Poll();
    const Series& points = traces.front()->Points();
    ASSERT_EQ(points.Size(), 60'000u);
    const QRgb colour = Trace_Colour(0).rgb();

    const std::int64_t first = points.Time(0);
    const std::int64_t last = points.Time(points.Size() - 1);
    const Plot_Span all = Fitted_Span(first, last, 0.0, 0.99);
    struct Case {
        const char* name;
        Plot_Span span;
    };
    const std::int64_t middle = first + (last - first) / 2;
    // The value of the first point at or after the middle. The zoomed case lays 0.01 V on either
    // side of it, so that this point is sure to be in view however the walk went.
    const double there = points.Value(points.Lower_Bound(points.Run_At(0), middle));
    // The ends of the last case are moved by 12,345 and 6,789 ms, so its column borders have no
    // tie to the whole seconds of the readings.
    const std::vector<Case> cases{
        {"all", all},
        {"a tenth", {middle, middle + (last - first) / 10, all.v0, all.v1}},
        {"a few minutes", {middle, middle + 300'000, all.v0, all.v1}},
        {"ten seconds, values zoomed in", {middle, middle + 10'000, there - 0.01, there + 0.01}},
        {"a span of odd width", {first + 12345, last - 6789, all.v0, all.v1}},
    };
    for (const Case& c : cases) {
        for (const QSize size : {QSize(800, 400), QSize(1213, 517)}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.width()) + " wide");
            const Drawn drawn = Draw(traces, c.span, size);
            const QRect area = drawn.layout.area;
            std::size_t checked = 0;
            std::size_t missing = 0;
            // From the first point at or after t0 up to, but without, the first at or after t1: a
            // reading exactly at t1 belongs to no column. The times of the walk only grow, so the
            // run at 0 serves for the whole file.
            for (std::size_t i = points.Lower_Bound(points.Run_At(0), c.span.t0);
                 i < points.Lower_Bound(points.Run_At(0), c.span.t1); ++i) {
                const double y = Y_Of(drawn.layout, c.span, points.Value(i));
                if (y < area.top() || y > area.bottom())
                    continue;  // outside the values shown
                const int x = area.left() + Column_Of(c.span, area.width(), points.Time(i));
                // Pixel rows are whole numbers, so the place is rounded to the nearest row before
                // the picture is read.
                const int row = static_cast<int>(std::lround(y));
                ++checked;
                // The order of the two conditions counts: missing grows for each point not found,
                // but only the first five are written out, so a badly wrong picture does not flood
                // the report.
                if (drawn.image.pixel(x, row) != colour && ++missing <= 5)
                    ADD_FAILURE() << "point " << i << " (" << points.Value(i) << " V) not drawn at " << x << "," << row;
            }
            EXPECT_EQ(missing, 0u) << "of " << checked << " points";
            // Without this the case would pass with no point checked at all, for example if the
            // values shown missed the walk.
            EXPECT_GT(checked, 5u);
        }
    }
}

TEST(Plot_Drawing, Nothing_Is_Drawn_Outside_The_Frame)
{
    const auto path = Scratch_File("wide.txt");
    Write_Walk(path, 5'000, 11);
    std::vector<std::unique_ptr<Trace>> traces;
    traces.push_back(std::make_unique<Trace>(path.string(), Quantity::Volts, Trace_Colour(0)));
    traces.front()->Poll();
    const Series& points = traces.front()->Points();
    // Values zoomed far in, times in the middle: the trace leaves the area
    // above, below and at both sides.
    const std::int64_t middle = points.Time(points.Size() / 2);
    // 100 seconds wide and 0.01 V high, while the walk may range from 0 to 0.99 V.
    const Plot_Span span{middle - 50'000, middle + 50'000, 0.45, 0.46};
    const Drawn drawn = Draw(traces, span, QSize(640, 360));
    const QRgb colour = Trace_Colour(0).rgb();
    // The legend above the plot shows a sample of the trace's colour. This strip, 24 pixels wide
    // from the left edge of the area, is the one place outside the frame where the colour is
    // allowed.
    const QRect legend_swatch(drawn.layout.area.left(), 0, 24, drawn.layout.area.top() - 1);
    for (int y = 0; y < drawn.image.height(); ++y) {
        for (int x = 0; x < drawn.image.width(); ++x) {
            if (!drawn.layout.area.contains(x, y) && !legend_swatch.contains(x, y)) {
                ASSERT_NE(drawn.image.pixel(x, y), colour) << "trace drawn outside the frame at " << x << "," << y;
            }
        }
    }
}

TEST(Plot_Drawing, Readings_Off_The_Scale_Are_Notched_At_Its_Edge)
{
    // 100 readings a second apart at 0.5 V: -Inf from 20 s to 29 s, +Inf at
    // 60 s, 0.9 V (above the values shown) at 80 s.
    const auto path = Scratch_File("off_scale.txt");
    {
        // The braces around the stream close it before the file is polled. Lines still in its
        // buffer would otherwise be missing from the trace.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 100; ++i) {
            double volts = 0.5;
            if (i >= 20 && i < 30)
                volts = -std::numeric_limits<double>::infinity();
            if (i == 60)
                volts = std::numeric_limits<double>::infinity();
            if (i == 80)
                volts = 0.9;
            file << Format_Data_Line(Line_At(Day_Start + i * 1000, volts)) << '\n';
        }
    }
    std::vector<std::unique_ptr<Trace>> traces;
    traces.push_back(std::make_unique<Trace>(path.string(), Quantity::Volts, Trace_Colour(0)));
    traces.front()->Poll();
    // All 100 lines have to come back as points, those with an infinite value too, or the notches
    // looked for below would have no reading behind them.
    ASSERT_EQ(traces.front()->Points().Size(), 100u);
    // 100 seconds across a picture 800 pixels wide gives each reading several columns, so the
    // notch of one second does not land in the column of the next.
    const Plot_Span span{Day_Start, Day_Start + 100'000, 0.4, 0.6};
    const Drawn drawn = Draw(traces, span, QSize(800, 400));
    const QRect area = drawn.layout.area;
    const QRgb colour = Trace_Colour(0).rgb();
    // Follows Notch_Length pixels from the edge into the plot: inward is -1 from the bottom row,
    // which is upward, and 1 from the top row. One pixel of another colour is enough to say no.
    auto notched = [&](int x, int edge_row, int inward) {
        for (int k = 0; k < Notch_Length; ++k)
            if (drawn.image.pixel(x, edge_row + inward * k) != colour)
                return false;
        return true;
    };
    for (int second = 0; second < 100; ++second) {
        SCOPED_TRACE("at " + std::to_string(second) + " s");
        const int x = area.left() + Column_Of(span, area.width(), Day_Start + second * 1000);
        // Both sides are truth values, so a notch where there should be none fails just as a
        // missing one does. -Inf belongs at the bottom; +Inf at 60 s and the 0.9 V at 80 s belong
        // at the top.
        EXPECT_EQ(notched(x, area.bottom(), -1), second >= 20 && second < 30);
        EXPECT_EQ(notched(x, area.top(), 1), second == 60 || second == 80);
    }
}

TEST(Plot_Drawing, An_Hour_Logged_Twice_Is_Two_Lines_And_No_Band)
{
    // The clock set back an hour: 1 V from 02:00 to 03:00, then again from
    // 02:00, now 3 V, to 04:00.
    const auto path = Scratch_File("set_back.txt");
    const std::int64_t two = Civil_Ms(Local_Time{2025, 10, 26, 2, 0, 0, 0});
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        for (int s = 0; s < 3600; s += 10)
            file << Format_Data_Line(Line_At(two + s * 1000, 1.0)) << '\n';
        // The first pass ends at 02:59:50, and this one begins again at 02:00:00, so the times in
        // the file jump back once. The first hour then has two readings for each time, one of 1 V
        // and one of 3 V.
        for (int s = 0; s < 7200; s += 10)
            file << Format_Data_Line(Line_At(two + s * 1000, 3.0)) << '\n';
    }
    std::vector<std::unique_ptr<Trace>> traces;
    traces.push_back(std::make_unique<Trace>(path.string(), Quantity::Volts, Trace_Colour(0)));
    traces.front()->Poll();
    const Plot_Span span{two, two + 7'200'000, 0, 4};
    const Drawn drawn = Draw(traces, span, QSize(800, 400));
    const QRect area = drawn.layout.area;
    const QRgb colour = Trace_Colour(0).rgb();
    const int row_1 = static_cast<int>(std::lround(Y_Of(drawn.layout, span, 1.0)));
    const int row_3 = static_cast<int>(std::lround(Y_Of(drawn.layout, span, 3.0)));
    int on_1 = 0;
    int on_3 = 0;
    int columns = 0;
    // The span is two hours, so the left half of the area is the hour logged twice. Two columns
    // are left out at each side, where the joins to the edge and to the second hour may interfere.
    for (int x = area.left() + 2; x < area.left() + area.width() / 2 - 2; ++x) {
        ++columns;
        on_1 += drawn.image.pixel(x, row_1) == colour ? 1 : 0;
        on_3 += drawn.image.pixel(x, row_3) == colour ? 1 : 0;
        // Rows count downward, so the 3 V row comes first. Two rows beside each line are left out
        // for its thickness. A drawing that took the lowest and highest value of a column over
        // both passes would fill the space between.
        for (int y = row_3 + 2; y <= row_1 - 2; ++y)
            ASSERT_NE(drawn.image.pixel(x, y), colour) << "a band between the two lines at " << x << "," << y;
    }
    // Both lines run through the hour (a column without a point of its own
    // may fall between two joins).
    EXPECT_GT(on_1, columns * 9 / 10);
    EXPECT_GT(on_3, columns * 9 / 10);
}

TEST(Plot_Drawing, A_Pause_In_The_Logging_Breaks_The_Line)
{
    // An hour of readings 10 s apart, six hours of nothing, another hour;
    // a hiccup of 30 s in the first hour is still the same line.
    const auto path = Scratch_File("paused.txt");
    const std::int64_t start = Civil_Ms(Local_Time{2025, 12, 14, 8, 0, 0, 0});
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        // After the reading at 1800 s the next comes at 1830 s, so those at 1810 and 1820 s are
        // absent. That is the hiccup, three times the usual distance.
        for (int s = 0; s <= 3600; s += s == 1800 ? 30 : 10)
            file << Format_Data_Line(Line_At(start + s * 1000, 1.0)) << '\n';
        for (int s = 7 * 3600; s <= 8 * 3600; s += 10)
            file << Format_Data_Line(Line_At(start + s * 1000, 1.0)) << '\n';
    }
    std::vector<std::unique_ptr<Trace>> traces;
    traces.push_back(std::make_unique<Trace>(path.string(), Quantity::Volts, Trace_Colour(0)));
    traces.front()->Poll();
    const QRgb colour = Trace_Colour(0).rgb();
    // All of it, and zoomed in to the hiccup.
    const Plot_Span all{start, start + 8 * 3'600'000, 0, 2};
    const Drawn drawn = Draw(traces, all, QSize(800, 400));
    const int row = static_cast<int>(std::lround(Y_Of(drawn.layout, all, 1.0)));
    // 1000LL makes the product 64 bits wide before it is added to the start time.
    auto x_of = [&](const Drawn& d, const Plot_Span& span, int second) {
        return d.layout.area.left() + Column_Of(span, d.layout.area.width(), start + second * 1000LL);
    };
    // A join between points lies within a row of theirs.
    auto traced = [&](const Drawn& d, int x) {
        return d.image.pixel(x, row - 1) == colour || d.image.pixel(x, row) == colour ||
            d.image.pixel(x, row + 1) == colour;
    };
    // Leaves out a column or two at each end of the pause, where the last reading before it and
    // the first one after it may still be drawn.
    for (int x = x_of(drawn, all, 3600) + 2; x < x_of(drawn, all, 7 * 3600) - 1; ++x)
        ASSERT_FALSE(traced(drawn, x)) << "the pause is bridged at column " << x;
    // In the view of eight hours a column stands for at least 36 s, so a hole of 30 s could not be
    // seen. Here the span is 200 s, and the hiccup takes up 15 percent of the width.
    const Plot_Span hiccup{start + 1'700'000, start + 1'900'000, 0, 2};
    const Drawn near = Draw(traces, hiccup, QSize(800, 400));
    for (int x = x_of(near, hiccup, 1800); x <= x_of(near, hiccup, 1830); ++x)
        ASSERT_TRUE(traced(near, x)) << "the hiccup breaks the line at column " << x;
}

// Adds to what is already there and never empties the file. Reading i lies at from + i * 1000, so
// the last one is at from + (count - 1) * 1000. The stream closes on return, after which a Poll
// can read the lines.
void Append_Lines(const std::filesystem::path& path, std::int64_t from, int count, double volts)
{
    std::ofstream file(path, std::ios::binary | std::ios::app);
    for (int i = 0; i < count; ++i)
        file << Format_Data_Line(Line_At(from + i * 1000, volts)) << '\n';
}

// One file read into a plot of 800 by 400 pixels, fitted: a file made
// elsewhere, or `lines` readings of `volts` a second apart from Day_Start.
struct Plotted_File {
    // The order matters: the trace has to be polled before Fit_All, which fits the view to the
    // points read so far.
    explicit Plotted_File(std::filesystem::path file) : path(std::move(file))
    {
        traces.push_back(std::make_unique<Trace>(path.string(), Quantity::Volts, Trace_Colour(0)));
        traces.front()->Poll();
        plot.resize(800, 400);
        plot.Fit_All();
    }
    // Fresh_Lines writes the file before the other constructor is entered, which then polls and
    // fits it.
    Plotted_File(const std::string& name, int lines, double volts) : Plotted_File(Fresh_Lines(name, lines, volts)) {}

    // The old file is removed first because Append_Lines only appends, and readings left by an
    // earlier use of the name would come before the new ones.
    static std::filesystem::path Fresh_Lines(const std::string& name, int lines, double volts)
    {
        const auto file = Scratch_File(name);
        std::filesystem::remove(file);
        Append_Lines(file, Day_Start, lines, volts);
        return file;
    }

    // The members are built in this order. The plot gets the vector while it is still empty and
    // shows the trace pushed later, so it refers to this very vector. Being declared last, it is
    // also destroyed first, while the traces still exist.
    std::filesystem::path path;
    std::vector<std::unique_ptr<Trace>> traces;
    Plot_Widget plot{traces, nullptr};
};

TEST(Plot_Following, The_View_Moves_On_Only_While_It_Shows_The_End)
{
    Plotted_File plotted("growing.txt", 100, 0.5);
    const auto& path = plotted.path;
    auto& traces = plotted.traces;
    Plot_Widget& plot = plotted.plot;
    const std::int64_t last = Day_Start + 99'000;
    EXPECT_EQ(plot.Span().t1, last);

    // Fitted: the new points are all in view, the values rescaled.
    auto grow = [&](int count, double volts) {
        // The last time has to be taken before the file grows. Data_Changed is given this old end,
        // and the new one can be had from the traces.
        const auto before = traces.front()->Last_Time();
        Append_Lines(path, *before + 1000, count, volts);
        ASSERT_TRUE(traces.front()->Poll());
        plot.Data_Changed(before);
    };
    grow(10, 0.9);
    EXPECT_EQ(plot.Span().t0, Day_Start);
    // The fitted view ended at the last reading, so ten more readings a second apart move its end
    // by 10,000 ms while its start stays.
    EXPECT_EQ(plot.Span().t1, last + 10'000);
    EXPECT_GE(plot.Span().v1, 0.9);

    // Zoomed in at the end: it moves on, width kept.
    plot.Set_Span({last, last + 10'000, 0, 1});
    // This span ends exactly at the last reading, and so counts as showing the end. Five more
    // readings carry it 5 seconds on.
    grow(5, 0.5);
    EXPECT_EQ(plot.Span().t1, last + 15'000);
    EXPECT_EQ(plot.Span().t1 - plot.Span().t0, 10'000);

    // Looking at the start: it stays.
    const Plot_Span early{Day_Start, Day_Start + 10'000, 0, 1};
    plot.Set_Span(early);
    grow(5, 0.5);
    EXPECT_EQ(plot.Span().t0, early.t0);
    EXPECT_EQ(plot.Span().t1, early.t1);
}

}  // namespace

namespace {

// Sends the widget a mouse move as if the pointer were there, without a window on the screen.
// sendEvent returns after the widget has handled the event, so the caller can look at the effect
// at once, and the event may live on the stack.
void Move_Pointer(QWidget& widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget.mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

TEST(Plot_Hover, The_Text_Follows_The_Point_Under_The_Pointer_Through_Every_Change)
{
    const auto path = Scratch_File("hovered.txt");
    std::filesystem::remove(path);
    // Each reading gets a value of its own, from 0 to 0.099 V, so the text for one point cannot be
    // mistaken for that of its neighbour.
    for (int i = 0; i < 100; ++i)
        Append_Lines(path, Day_Start + i * 1000, 1, 0.001 * i);
    Plotted_File plotted(path);
    auto& traces = plotted.traces;
    Plot_Widget& plot = plotted.plot;
    QString text;
    QObject::connect(&plot, &Plot_Widget::Hover_Text_Changed, [&text](const QString& now) { text = now; });
    const QPoint at(200, 200);
    // What a fresh look at the same place says.
    auto fresh = [&] {
        Move_Pointer(plot, at + QPoint(300, 0));
        Move_Pointer(plot, at);
        return text;
    };
    Move_Pointer(plot, at);
    const QString first = text;
    ASSERT_FALSE(first.isEmpty());

    struct Change {
        const char* name;
        std::function<void()> make;
    };
    // Neither change moves the pointer. The point under it becomes another one all the same, and
    // the text has to follow without a mouse event.
    const std::vector<Change> changes{
        {"zoomed with a key",
         [&] {
             QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
             QCoreApplication::sendEvent(&plot, &plus);
         }},
        {"points appended to the fitted view",
         [&] {
             const auto before = traces.front()->Last_Time();
             // Fitted again, because the zoom before has left a narrower view. With 300 readings
             // more than the 100 there were, the same pixel then stands for a much later time.
             plot.Fit_All();
             Append_Lines(path, *before + 1000, 300, 0.7);
             traces.front()->Poll();
             plot.Data_Changed(before);
         }},
    };
    QString before = first;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        // Kept before fresh() is called, since the moves in there write to the same text.
        const QString after = text;
        EXPECT_NE(after.toStdString(), before.toStdString()) << "the text still names the point shown before";
        EXPECT_EQ(after.toStdString(), fresh().toStdString());
        before = after;
    }
    // Emptied: nothing to name.
    const auto last = traces.front()->Last_Time();
    // Opening with trunc is what empties the file; the stream closes at the end of the statement.
    // The Poll below then finds a file shorter than what was read.
    std::ofstream(path, std::ios::binary | std::ios::trunc).flush();
    traces.front()->Poll();
    plot.Data_Changed(last);
    EXPECT_EQ(text.toStdString(), "");
}

}  // namespace

namespace {

TEST(Plot_Values, Fitted_To_The_Time_Span_Shown_Until_The_User_Chooses_Them)
{
    // Ten minutes at 1.000 V with 1 mV of ripple, then a minute at 5 V.
    const auto path = Scratch_File("detail.txt");
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        // Up to 600 s even seconds read 1.000 V and odd ones 1.001 V; the 60 readings after that
        // are at 5 V.
        for (int s = 0; s < 660; ++s)
            file << Format_Data_Line(Line_At(Day_Start + s * 1000, s < 600 ? 1.0 + (s % 2) * 0.001 : 5.0)) << '\n';
    }
    Plotted_File plotted(path);
    Plot_Widget& plot = plotted.plot;
    ASSERT_TRUE(plot.Auto_Values());
    EXPECT_GT(plot.Span().v1, 5.0);

    // Zoomed in time to the ripple: it fills the height.
    plot.Set_Span({Day_Start + 100'000, Day_Start + 200'000, plot.Span().v0, plot.Span().v1});
    EXPECT_LT(plot.Span().v0, 1.0);
    EXPECT_GT(plot.Span().v1, 1.001);
    // The ripple is 0.001 V high, so less than half of the height may be margin.
    EXPECT_LT(plot.Span().v1 - plot.Span().v0, 0.002);

    // The values zoomed by the user: kept from then on, and the toggle is off.
    bool told_off = false;
    // Starts false and turns true only if the signal comes and carries false, so a missing signal
    // fails as well.
    QObject::connect(&plot, &Plot_Widget::Auto_Values_Changed, [&](bool on) { told_off = !on; });
    QKeyEvent values_out(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&plot, &values_out);
    EXPECT_FALSE(plot.Auto_Values());
    EXPECT_TRUE(told_off);
    const Plot_Span chosen = plot.Span();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // Moving through time would refit the values if the automatic were still on. Eight steps show
    // that the chosen ones stay.
    for (int i = 0; i < 8; ++i)
        QCoreApplication::sendEvent(&plot, &right);
    EXPECT_EQ(plot.Span().v0, chosen.v0);
    EXPECT_EQ(plot.Span().v1, chosen.v1);

    // At the end, on again: fitted to what is shown now, the 5 V minute included.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QCoreApplication::sendEvent(&plot, &end);
    // Even at the end of the file the chosen values still hold. The next line turns the fitting
    // on, and the span has to change at once, without a further move in time.
    EXPECT_EQ(plot.Span().v1, chosen.v1);
    plot.Set_Auto_Values(true);
    EXPECT_GT(plot.Span().v1, 5.0);
}

}  // namespace

namespace {

TEST(Plot_Layout, Time_Labels_Stay_Whole_And_No_Time_Is_Told_Without_Readings)
{
    QImage image(640, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    const Plot_Span span{Day_Start, Day_Start + 600'000, 0, 1};
    const Plot_Layout layout = Lay_Out_Plot(image.rect(), painter.fontMetrics(), span);
    ASSERT_FALSE(layout.time_ticks.empty());
    // The last tick at the right edge of the frame: its label ends inside the picture.
    for (const double x : {static_cast<double>(layout.area.right()), static_cast<double>(layout.whole.right())}) {
        const int left = Label_Left(layout, x, 90);
        EXPECT_LE(left + 90, layout.whole.right() + 1) << x;
        EXPECT_NEAR(left, std::min(x - 45, layout.whole.right() + 1 - 90.0), 1.0);
    }
    // At the left edge the label is held inside in the same way. In the middle it is simply
    // centred: 300 - 45 = 255.
    EXPECT_EQ(Label_Left(layout, layout.whole.left(), 90), layout.whole.left());
    EXPECT_EQ(Label_Left(layout, 300, 90), 255);

    // The last argument says that there are no readings. The times of the empty span would mean
    // nothing, so neither ticks nor times may be laid out.
    const Plot_Layout empty = Lay_Out_Plot(image.rect(), painter.fontMetrics(), Plot_Span{}, Quantity::Volts, false);
    EXPECT_TRUE(empty.time_ticks.empty());
    EXPECT_FALSE(empty.times);

    // Millivolts are labelled as such, at their places.
    const Plot_Layout small =
        Lay_Out_Plot(image.rect(), painter.fontMetrics(), Plot_Span{0, 1000, 0.002, 0.009}, Quantity::Volts);
    EXPECT_EQ(small.value_unit, "mV");
    ASSERT_FALSE(small.value_ticks.empty());
    // The label is in millivolts but the position stays in volts: a tick labelled 4 lies at 0.004.
    // The tolerance allows for the rounding of the division.
    for (const Tick& tick : small.value_ticks)
        EXPECT_NEAR(std::stod(tick.label) / 1000, tick.position, 1e-12) << tick.label;
    EXPECT_EQ(Lay_Out_Plot(image.rect(), painter.fontMetrics(), span, Quantity::dBm).value_unit, "dBm");
}

}  // namespace

namespace {

// Compares the times alone. Two spans with the same times but other values count as the same,
// which matters because the values may be fitted anew at each step.
bool Same(const Plot_Span& a, const Plot_Span& b)
{
    return a.t0 == b.t0 && a.t1 == b.t1;
}

TEST(Plot_History, Back_And_Forward_Through_The_Spans_The_User_Left)
{
    Plotted_File plotted("history.txt", 3600, 0.5);
    const auto& path = plotted.path;
    auto& traces = plotted.traces;
    Plot_Widget& plot = plotted.plot;
    auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&plot, &event);
    };
    // The spans are kept in the order the view takes them: all, half, quarter. Going back twice
    // has to give half and then all.
    const Plot_Span all = plot.Span();
    press(Qt::Key_Plus);
    const Plot_Span half = plot.Span();
    press(Qt::Key_Plus);
    const Plot_Span quarter = plot.Span();
    ASSERT_FALSE(Same(half, quarter));
    plot.Zoom_Back();
    EXPECT_TRUE(Same(plot.Span(), half));
    plot.Zoom_Back();
    EXPECT_TRUE(Same(plot.Span(), all));
    plot.Zoom_Back();  // nothing further back
    // With nothing further back the call leaves the view as it is.
    EXPECT_TRUE(Same(plot.Span(), all));
    plot.Zoom_Forward();
    EXPECT_TRUE(Same(plot.Span(), half));
    // A new step forgets the way forward.
    press(Qt::Key_Left);
    // The step to the left was taken from half, with quarter still ahead. It drops quarter, so
    // going forward must not lead there.
    plot.Zoom_Forward();
    EXPECT_FALSE(Same(plot.Span(), quarter));

    // The last ten minutes, moving on with the file.
    plot.Show_Last(600'000);
    // 3600 readings a second apart, the first at Day_Start, so the last is 3599 seconds later.
    const std::int64_t last = Day_Start + 3'599'000;
    EXPECT_EQ(plot.Span().t1, last);
    EXPECT_EQ(plot.Span().t0, last - 600'000);
    const auto before = traces.front()->Last_Time();
    Append_Lines(path, last + 1000, 60, 0.5);
    traces.front()->Poll();
    plot.Data_Changed(before);
    // Sixty readings more carry the end on by a minute, and the ten minutes of width stay as they
    // were.
    EXPECT_EQ(plot.Span().t1, last + 60'000);
    EXPECT_EQ(plot.Span().t1 - plot.Span().t0, 600'000);
}

}  // namespace

namespace {

TEST(Plot_Legend, A_Click_On_An_Entry_Hides_And_Shows_Its_Trace)
{
    std::vector<std::unique_ptr<Trace>> traces;
    for (int n = 0; n < 2; ++n) {
        const auto path = Scratch_File("legend" + std::to_string(n) + ".txt");
        std::filesystem::remove(path);
        // The traces lie flat at 0.2 V and 0.7 V, far enough apart that neither can cover the
        // other's pixels.
        Append_Lines(path, Day_Start, 100, 0.2 + 0.5 * n);
        traces.push_back(std::make_unique<Trace>(path.string(), Quantity::Volts, Trace_Colour(n)));
        traces.back()->Poll();
    }
    Plot_Widget plot(traces, nullptr);
    plot.resize(800, 400);
    plot.Fit_All();
    // Draws the plot into a picture and counts the pixels in the colour of trace n. Only the area
    // inside the frame is searched, so the sample of that colour in the legend does not count. The
    // layout is worked out again from the same size, font and span to find that area.
    auto pixels_of = [&](std::size_t n) {
        QImage image(plot.size(), QImage::Format_RGB32);
        QPainter painter(&image);
        plot.Render_Onto(painter, image.rect());
        // The painter has to finish before the pixels are read, as it may still hold drawing back.
        painter.end();
        const Plot_Layout layout = Lay_Out_Plot(image.rect(), QFontMetrics(plot.font()), plot.Span());
        int count = 0;
        for (int y = layout.area.top(); y <= layout.area.bottom(); ++y)
            for (int x = layout.area.left(); x <= layout.area.right(); ++x)
                count += image.pixel(x, y) == Trace_Colour(n).rgb() ? 1 : 0;
        return count;
    };
    ASSERT_GT(pixels_of(1), 100);
    const Plot_Layout layout = Lay_Out_Plot(plot.rect(), QFontMetrics(plot.font()), plot.Span());
    // Lays the legend out as the widget is expected to, from the same names, width and font, to
    // learn where the second entry is. If the widget came to lay it out otherwise, the click below
    // would miss.
    const Legend_Row row = Lay_Out_Legend({traces[0]->Name(), traces[1]->Name()},
                                          layout.whole.right() - layout.area.left(), QFontMetrics(plot.font()));
    const QPoint second = Legend_Entries(layout, row, QFontMetrics(plot.font()))[1].center();
    // Press and release at the same point, so that it is a click and not a drag. On release Qt
    // reports the button in button() but no longer in buttons(), hence NoButton there.
    auto click = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(second), QPointF(plot.mapToGlobal(second)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&plot, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(second), QPointF(plot.mapToGlobal(second)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&plot, &release);
    };
    click();
    EXPECT_FALSE(traces[1]->Shown());
    // None at all: hiding takes away the whole line, and nothing else inside the frame has its
    // colour. The other trace must stay.
    EXPECT_EQ(pixels_of(1), 0);
    EXPECT_GT(pixels_of(0), 100);
    click();
    EXPECT_TRUE(traces[1]->Shown());
    EXPECT_GT(pixels_of(1), 100);
}

}  // namespace

namespace {

TEST(Plot_Cursors, A_And_B_Mark_The_Times_Under_The_Pointer_Until_Escape)
{
    Plotted_File plotted("cursors.txt", 600, 0.5);
    Plot_Widget& plot = plotted.plot;
    int changes = 0;
    QObject::connect(&plot, &Plot_Widget::Cursors_Changed, [&changes] { ++changes; });
    auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&plot, &event);
    };
    // The plot as it looks before the pointer has moved or a cursor is set, for the comparison
    // below. The painter is destroyed before the image it draws on, as it was made after it.
    const QImage blank = [&] {
        QImage image(plot.size(), QImage::Format_RGB32);
        QPainter painter(&image);
        plot.Render_Onto(painter, image.rect());
        return image;
    }();
    Move_Pointer(plot, QPoint(300, 200));
    // Taken before the key is pressed: its first member is the time under the pointer, which
    // cursor A has to take over to within a millisecond.
    const auto at_a = plot.Pointer_Reading();
    ASSERT_TRUE(at_a);
    press(Qt::Key_A);
    Move_Pointer(plot, QPoint(500, 200));
    press(Qt::Key_B);
    ASSERT_TRUE(plot.Cursor_A() && plot.Cursor_B());
    EXPECT_NEAR(static_cast<double>(*plot.Cursor_A()), at_a->first, 1.0);
    EXPECT_GT(*plot.Cursor_B(), *plot.Cursor_A());
    // One signal for each cursor set. The pointer moves in between must not send any.
    EXPECT_EQ(changes, 2);
    QImage marked(plot.size(), QImage::Format_RGB32);
    {
        QPainter painter(&marked);
        plot.Render_Onto(painter, marked.rect());
    }
    EXPECT_NE(marked, blank) << "no cursor drawn";
    // One Escape has to clear both cursors, not just the one set last.
    press(Qt::Key_Escape);
    EXPECT_FALSE(plot.Cursor_A());
    EXPECT_FALSE(plot.Cursor_B());
}

}  // namespace
