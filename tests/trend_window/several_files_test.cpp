// Many files at once: each keeps a colour of its own that reads on white,
// the legend stays inside the picture, and the statistics leave the plot
// its height.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QScrollArea>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include "output/core/data_line.h"
#include "output/core/date_time.h"
#include "trend/plot_layout.h"
#include "trend/plot_widget.h"
#include "trend/trace.h"
#include "trend/trend_window.h"

namespace {

// Relative luminance, from 0 for black to 1 for white: each sRGB channel is first made linear,
// then weighted by how bright the eye sees it. The weights add up to 1.
double Luminance(QColor colour)
{
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

TEST(Several_Files, Every_File_Has_A_Colour_Of_Its_Own_That_Reads_On_White)
{
    std::set<QRgb> seen;
    for (std::size_t n = 0; n < 40; ++n) {
        // White has luminance 1, so the 1.05 below is 1 plus the 0.05 the contrast formula adds to
        // both sides. A ratio of 3 therefore allows a luminance of at most 1.05 / 3 - 0.05 = 0.30.
        const QColor colour = Trace_Colour(n);
        EXPECT_TRUE(seen.insert(colour.rgb()).second) << "colour " << n << " repeats";
        // Contrast with the white background as for large text and lines: 3:1 at least.
        EXPECT_GE(1.05 / (Luminance(colour) + 0.05), 3.0)
            << "colour " << n << " is faint: " << std::hex << colour.rgb();
    }
}

TEST(Several_Files, The_Legend_Stays_Inside_Its_Row)
{
    const QFontMetrics metrics(QApplication::font());
    // Adds up the row independently of the layout: swatch, text and space for each name, then the
    // "+N more" text if names were left out. The space after the last name counts too.
    auto width_of = [&](const Legend_Row& row) {
        int width = 0;
        for (const QString& name : row.names)
            width += Legend_Swatch + metrics.horizontalAdvance(name) + Legend_Space;
        if (row.more > 0)
            width += metrics.horizontalAdvance(QStringLiteral("+%1 more").arg(row.more));
        return width;
    };
    const QStringList few{QStringLiteral("a.txt"), QStringLiteral("b.txt")};
    EXPECT_EQ(Lay_Out_Legend(few, 600, metrics).names, few);
    QStringList many;
    for (int n = 1; n <= 9; ++n)
        many << QStringLiteral("Results of the bench run number %1.txt").arg(n);
    for (const int width : {300, 600, 1200, 3000}) {
        const Legend_Row row = Lay_Out_Legend(many, width, metrics);
        EXPECT_LE(width_of(row), width) << width;
        // Names shown and names left out must account for all nine, so none is dropped without
        // being counted.
        EXPECT_EQ(row.names.size() + row.more, many.size());
        ASSERT_FALSE(row.names.isEmpty());
    }
    // Wide enough for all, shortened.
    EXPECT_EQ(Lay_Out_Legend(many, 3000, metrics).more, 0);
}

TEST(Several_Files, The_Statistics_Leave_The_Plot_Its_Height)
{
    // The process id keeps runs at the same time out of each other's files.
    const auto folder = std::filesystem::temp_directory_path() / ("several_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    File_Paths paths;
    // One point in each file, a second apart from 09:00:00 to 09:00:08. The stream closes at the
    // end of each pass, so the line is written out before the window opens the file.
    for (int n = 0; n < 9; ++n) {
        const auto path = folder / ("file" + std::to_string(n) + ".txt");
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        Data_Line line;
        line.time_ms = Civil_Ms(Local_Time{2025, 12, 14, 9, 0, n, 0});
        line.volts = 1;
        file << Format_Data_Line(line) << '\n';
        paths.push_back(path.string());
    }
    Trend_Window window(Trend_Settings{});
    window.resize(960, 600);
    window.show();
    window.Open_Files(paths);
    QElapsedTimer waited;
    waited.start();
    // Events are processed while waiting so that the window can go on working; the limit turns a
    // stalled read into a failure instead of an endless loop.
    while (window.Points() < 9) {
        ASSERT_LT(waited.elapsed(), 20'000) << "the nine files were not read";
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // One more round lets pending layout work finish before heights are measured.
    QApplication::processEvents();
    const auto* statistics = window.findChild<QScrollArea*>(QStringLiteral("Statistics"));
    ASSERT_NE(statistics, nullptr);
    // At a height of 600 this allows the statistics 75 pixels and asks at least 400 for the plot.
    EXPECT_LE(statistics->height(), window.height() / 8);
    EXPECT_GE(window.Plot()->height(), window.height() * 2 / 3);
}

}  // namespace
