#include "trend/trace.h"

#include <QFileInfo>
#include <array>
#include <stdexcept>

Trace::Trace(const std::string& path, Quantity quantity, QColor colour)
    : file_(path),
      quantity_(quantity),
      colour_(colour)
{
}

bool Trace::Poll()
{
    const bool missing_before = file_.Missing();
    const std::size_t skipped_before = file_.Skipped();
    const bool ended_before = file_.Ended();
    const std::size_t rotations_before = file_.Rotations();
    const Followed_File::Appended appended = file_.Poll_Into(points_, quantity_);
    // Lines skipped are news too: a file that only gets bad ones says so.
    return appended.restarted || appended.lines > 0 || file_.Missing() != missing_before ||
        file_.Skipped() != skipped_before || file_.Ended() != ended_before || file_.Rotations() != rotations_before;
}

QString Trace::Name() const
{
    if (file_.Path() == Standard_Input)
        return QStringLiteral("standard input");
    if (!name_.isEmpty())
        return name_;
    // A name that is not UTF-8 is shown with a mark for each byte it cannot show.
    return QFileInfo(QString::fromStdString(file_.Path())).fileName();
}

std::optional<std::int64_t> Trace::First_Time() const
{
    return points_.First_Time();
}

std::optional<std::int64_t> Trace::Last_Time() const
{
    return points_.Last_Time();
}

Read_Files Read_Traces(const File_Paths& paths, Quantity quantity, std::size_t first_colour)
{
    Read_Files read;
    for (const std::string& path : paths) {
        auto trace = std::make_unique<Trace>(path, quantity, Trace_Colour(first_colour + read.traces.size()));
        try {
            trace->Poll();
        } catch (const std::runtime_error& error) {
            read.errors.emplace_back(error.what());
            continue;
        }
        read.traces.push_back(std::move(trace));
        read.opened.push_back(path);
    }
    return read;
}

QColor Trace_Colour(std::size_t n)
{
    // Okabe and Ito's palette, black left out (it is the axes' colour) and
    // its orange, sky blue and yellow darkened to a contrast of 3:1 on white
    // at least, then darker shades of its hues.
    static constexpr std::array<QRgb, 12> colours{0x0072b2, 0xd55e00, 0x009e73, 0xcc79a7, 0xb87a00, 0x2a88c8,
                                                  0x9a8a00, 0x003f63, 0x7a3600, 0x005c43, 0x8a3f6d, 0x8a5c00};
    if (n < colours.size())
        return QColor::fromRgb(colours[n]);
    // Beyond those, hues a golden angle apart, dark enough for white.
    const auto hue = static_cast<int>((n * 137508 / 1000) % 360);
    return QColor::fromHsv(hue, 255, 150);
}

Clock_Steps Steps_Of(const std::vector<std::unique_ptr<Trace>>& traces)
{
    Clock_Steps steps;
    for (const auto& trace : traces)
        for (const auto& step : trace->File().Clocks_Forward())
            steps.Add(step.to_ms, step.forward_ms);
    return steps;
}
