/*
 * Divides the plot's rectangle into legend row, value labels, frame and time labels, and converts
 * between data and pixels. Lay_Out_Plot does the division for one span, and its result then goes,
 * with that same span, to the conversions. Nothing is stored here, so a layout is out of date once
 * the size, the span or the clock's steps change. Tick positions are in elapsed time, while their
 * labels show the clock's time.
 */
#include "trend/plot_layout.h"

#include <algorithm>
#include <cmath>

#include "trend/readout_text.h"

namespace {

constexpr int Gap = 6;                // between texts and the frame
constexpr int Time_Label_Room = 110;  // pixels a time label needs, "14-12 09:00" with air
constexpr int Value_Label_Room = 40;

}  // namespace

// Names stay whole if they all fit. Otherwise they share the width, and once a share falls below
// 104 pixels (26 + 60 + 18) some are left out. With 6 names in 500 pixels a share is 83, so if "+6
// more" takes 50 pixels, 450 / 104 gives 4 names of at most 450 / 4 - 44 = 68 pixels, and more is
// 2.
Legend_Row Lay_Out_Legend(const QStringList& names, int width, const QFontMetrics& metrics)
{
    // A name shortened below this says nothing.
    constexpr int Least_Name = 60;
    Legend_Row row;
    int total = 0;
    for (const QString& name : names)
        total += Legend_Swatch + metrics.horizontalAdvance(name) + Legend_Space;
    if (total <= width) {
        row.names = names;
        return row;
    }
    const auto count = static_cast<int>(names.size());
    const int entry = Legend_Swatch + Least_Name + Legend_Space;
    int shown = count;
    const QString more_room = QStringLiteral("+%1 more").arg(count);
    if (width / count < entry)
        shown = std::max(1, (width - metrics.horizontalAdvance(more_room)) / entry);
    const int name_width = std::max(Least_Name,
                                    (width - (shown < count ? metrics.horizontalAdvance(more_room) : 0)) / shown -
                                        Legend_Swatch - Legend_Space);
    for (int i = 0; i < shown; ++i)
        row.names << metrics.elidedText(names[i], Qt::ElideMiddle, name_width);
    row.more = count - shown;
    return row;
}

std::vector<QRect> Legend_Entries(const Plot_Layout& layout, const Legend_Row& row, const QFontMetrics& metrics)
{
    std::vector<QRect> entries;
    int x = layout.area.left();
    const int y = layout.whole.top() + 6;
    for (const QString& name : row.names) {
        const int width = Legend_Swatch + metrics.horizontalAdvance(name);
        entries.emplace_back(x, y, width, layout.text_height);
        x += width + Legend_Space;
    }
    return entries;
}

// The left limit is applied last, so a label wider than the picture starts at its left edge and
// runs out on the right.
int Label_Left(const Plot_Layout& layout, double x, int width)
{
    const int centred = static_cast<int>(std::lround(x - width / 2.0));
    return std::max(layout.whole.left(), std::min(centred, layout.whole.right() + 1 - width));
}

Plot_Layout Lay_Out_Plot(const QRect& whole, const QFontMetrics& metrics, const Plot_Span& span, Quantity quantity,
                         bool times, const Clock_Steps& steps)
{
    Plot_Layout layout;
    layout.times = times;
    layout.whole = whole;
    layout.text_height = metrics.height();
    const int top = whole.top() + layout.text_height + 2 * Gap;            // legend row
    const int bottom = whole.bottom() - 2 * layout.text_height - 2 * Gap;  // tick labels, span ends
    // At least 2 rows, because Value_At divides by the height less one.
    const int height = std::max(bottom - top + 1, 2);
    // Labelled in the unit of the largest value shown: "250" mV, not "0.25".
    const Unit_Prefix prefix = Unit_For(quantity, std::max(std::fabs(span.v0), std::fabs(span.v1)));
    layout.value_unit = prefix.unit;
    layout.value_ticks =
        Value_Ticks(span.v0 * prefix.scale, span.v1 * prefix.scale, std::max(2, height / Value_Label_Room));
    // Back to the unit of the span, which Y_Of expects: the tick labelled 250 in mV returns to
    // 0.25.
    for (Tick& tick : layout.value_ticks)
        tick.position /= prefix.scale;
    int label_width = metrics.horizontalAdvance(QStringLiteral("-0.000"));
    for (const Tick& tick : layout.value_ticks)
        label_width = std::max(label_width, metrics.horizontalAdvance(QString::fromStdString(tick.label)));
    const int left = whole.left() + label_width + 2 * Gap;
    const int right = whole.right() - 2 * Gap;
    const int width = std::max(right - left + 1, 2);
    layout.area = QRect(left, top, width, height);
    if (times && steps.Empty()) {
        layout.time_ticks = Time_Ticks(span.t0, span.t1, std::max(2, width / Time_Label_Room));
    } else if (times) {
        // Each stretch the clock ran evenly gets ticks at its own round times.
        for (const Clock_Steps::Piece& piece : steps.Pieces(span.t0, span.t1)) {
            const std::int64_t elapsed_t0 = steps.Elapsed_Of(piece.clock_t0);
            const double share = static_cast<double>(span.t1 - span.t0) > 0
                ? static_cast<double>(piece.clock_t1 - piece.clock_t0) / static_cast<double>(span.t1 - span.t0)
                : 1.0;
            const int room = std::max(1, static_cast<int>(share * width / Time_Label_Room));
            for (Tick& tick : Time_Ticks(piece.clock_t0, piece.clock_t1, room)) {
                // A tick keeps its distance from the start of its piece. If 1 hour was skipped
                // before the piece, its tick at 10:30 on the clock is placed at 9:30 of elapsed
                // time, still labelled 10:30.
                tick.position = static_cast<double>(elapsed_t0) + (tick.position - static_cast<double>(piece.clock_t0));
                layout.time_ticks.push_back(std::move(tick));
            }
        }
    }
    return layout;
}

double X_Of(const Plot_Layout& layout, const Plot_Span& span, double time_ms)
{
    return layout.area.left() +
        (time_ms - static_cast<double>(span.t0)) * layout.area.width() / static_cast<double>(span.t1 - span.t0);
}

// The height less one puts v1 on the top row and v0 on the bottom row. X_Of uses the full width
// instead, so t1 falls one column past the last.
double Y_Of(const Plot_Layout& layout, const Plot_Span& span, double value)
{
    return layout.area.top() + (span.v1 - value) * (layout.area.height() - 1) / (span.v1 - span.v0);
}

double Time_At(const Plot_Layout& layout, const Plot_Span& span, double x)
{
    return static_cast<double>(span.t0) +
        (x - layout.area.left()) * static_cast<double>(span.t1 - span.t0) / layout.area.width();
}

double Value_At(const Plot_Layout& layout, const Plot_Span& span, double y)
{
    return span.v1 - (y - layout.area.top()) * (span.v1 - span.v0) / (layout.area.height() - 1);
}
