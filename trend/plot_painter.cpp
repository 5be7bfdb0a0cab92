#include "trend/plot_painter.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

#include "output/core/date_time.h"

namespace {

// Rounded screen rows, held to a band just outside the area: the clip does
// the rest, and far-off values never reach the rasteriser as huge numbers.
int Row(const Plot_Layout& layout, const Plot_Span& span, double value)
{
    const double y = Y_Of(layout, span, value);
    return static_cast<int>(std::lround(std::clamp(y, layout.area.top() - 2.0, layout.area.bottom() + 2.0)));
}

// The segment between two points, cut to the area's columns so that a point
// far outside the span does not become a coordinate of millions.
void Add_Segment(const Plot_Layout& layout, const Plot_Span& span, double t_a, double v_a, double t_b, double v_b,
                 std::vector<QLineF>& lines)
{
    if (!std::isfinite(v_a) || !std::isfinite(v_b))
        return;
    double x_a = X_Of(layout, span, t_a);
    double x_b = X_Of(layout, span, t_b);
    double y_a = Y_Of(layout, span, v_a);
    double y_b = Y_Of(layout, span, v_b);
    const double left = layout.area.left() - 1.0;
    const double right = layout.area.right() + 1.0;
    if (x_b <= x_a || x_b < left || x_a > right)
        return;
    if (x_a < left) {
        y_a += (y_b - y_a) * (left - x_a) / (x_b - x_a);
        x_a = left;
    }
    if (x_b > right) {
        y_b = y_a + (y_b - y_a) * (right - x_a) / (x_b - x_a);
        x_b = right;
    }
    const double top = layout.area.top() - 2.0;
    const double bottom = layout.area.bottom() + 2.0;
    lines.emplace_back(x_a, std::clamp(y_a, top - 1e4, bottom + 1e4), x_b, std::clamp(y_b, top - 1e4, bottom + 1e4));
}

// The first whole millisecond of a column, as the envelope divides the span:
// a time belongs to column floor((t - t0) * columns / (t1 - t0)).
std::int64_t Column_Start(const Plot_Span& span, int columns, int column)
{
    const __int128 scaled = static_cast<__int128>(span.t1 - span.t0) * column;
    return span.t0 + static_cast<std::int64_t>((scaled + columns - 1) / columns);
}

// Readings beyond the value span, and those that are not finite and so have
// no place on it, are not lost from sight: each column holding one gets a
// notch at the edge they lie beyond (-Inf and not-a-number below, +Inf
// above), shaped unlike the trace.
void Draw_Off_Scale_Notches(QPainter& painter, const Plot_Layout& layout, const Plot_Span& span, int first_column,
                            const std::vector<Series::Column>& envelope)
{
    std::vector<QLine> notches;
    for (std::size_t k = 0; k < envelope.size(); ++k) {
        const Series::Column& column = envelope[k];
        const int x = layout.area.left() + first_column + static_cast<int>(k);
        if (column.low || (column.any && column.min < span.v0))
            notches.emplace_back(x, layout.area.bottom() - Notch_Length + 1, x, layout.area.bottom());
        if (column.high || (column.any && column.max > span.v1))
            notches.emplace_back(x, layout.area.top(), x, layout.area.top() + Notch_Length - 1);
    }
    painter.drawLines(notches.data(), static_cast<int>(notches.size()));
}

// One run of a trace: its times never go back, so it is one line, broken
// only where the logging paused.
void Draw_Run(QPainter& painter, const Plot_Layout& layout, const Plot_Span& span, const Series& points,
              const Series::Run& run, std::vector<Series::Column>& envelope)
{
    const std::int64_t gap = points.Gap_Ms();
    auto join = [&](std::size_t to, std::vector<QLineF>& joins) {
        if (points.Time(to) - points.Time(to - 1) > gap)
            return;
        Add_Segment(layout, span, static_cast<double>(points.Time(to - 1)), points.Value(to - 1),
                    static_cast<double>(points.Time(to)), points.Value(to), joins);
    };
    const int columns = layout.area.width();
    const Series::Reach reach = points.Columns_Reached(run, span.t0, span.t1, columns);
    points.Envelope_Part(run, span.t0, span.t1, columns, reach, envelope);

    std::vector<QLine> bars;
    std::vector<QLineF> joins;
    int previous = -1;
    double previous_min = 0;
    double previous_max = 0;
    for (int c = reach.first; c < reach.end; ++c) {
        const Series::Column& column = envelope[static_cast<std::size_t>(c - reach.first)];
        if (!column.any)
            continue;
        double low = column.min;
        double high = column.max;
        if (previous >= 0 && previous == c - 1) {
            // Reach the neighbour's range, so that a rise between two
            // columns is drawn as one unbroken line.
            low = std::min(low, previous_max);
            high = std::max(high, previous_min);
        } else {
            // Columns without points in between (or the span's left edge):
            // the line from the last point before this column to its first.
            const std::size_t first = points.Lower_Bound(run, Column_Start(span, columns, c));
            if (first > run.begin && first < run.end)
                join(first, joins);
        }
        const int x = layout.area.left() + c;
        bars.emplace_back(x, Row(layout, span, high), x, Row(layout, span, low));
        previous = c;
        previous_min = column.min;
        previous_max = column.max;
    }
    // On to the first point after the span.
    const std::size_t after = points.Lower_Bound(run, span.t1);
    if (after > run.begin && after < run.end)
        join(after, joins);

    painter.drawLines(bars.data(), static_cast<int>(bars.size()));
    painter.drawLines(joins.data(), static_cast<int>(joins.size()));
    Draw_Off_Scale_Notches(painter, layout, span, reach.first, envelope);

    // Few enough points to tell apart: each gets a dot.
    const std::size_t from = points.Lower_Bound(run, span.t0);
    if (after - from <= static_cast<std::size_t>(columns / 8)) {
        for (std::size_t i = from; i < after; ++i) {
            if (!std::isfinite(points.Value(i)))
                continue;
            const int x = static_cast<int>(std::floor(X_Of(layout, span, static_cast<double>(points.Time(i)))));
            painter.drawRect(x - 1, Row(layout, span, points.Value(i)) - 1, 2, 2);
        }
    }
}

void Draw_Trace(QPainter& painter, const Plot_Layout& layout, const Plot_Span& span, const Trace& trace,
                const Clock_Steps& steps)
{
    const Series& points = trace.Points();
    thread_local std::vector<Series::Column> envelope;
    painter.setPen(QPen(trace.Colour(), 0));
    painter.setBrush(trace.Colour());
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t k = 0; k < points.Runs(); ++k) {
        const Series::Run run = points.Run_At(k);
        if (run.end <= run.begin)
            continue;
        // A run never spans a step of the clock: on the clock's own time it
        // is the same span, moved by the hours skipped before it.
        const std::int64_t first = points.Time(run.begin);
        const std::int64_t skipped = first - steps.Elapsed_Of(first);
        Plot_Span on_clock = span;
        on_clock.t0 += skipped;
        on_clock.t1 += skipped;
        Draw_Run(painter, layout, on_clock, points, run, envelope);
    }
    painter.setBrush(Qt::NoBrush);
}

void Draw_Axes(QPainter& painter, const Plot_Layout& layout, const Plot_Span& span, const Clock_Steps& steps)
{
    const QRect& area = layout.area;
    const int text = layout.text_height;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor::fromRgb(Grid_Colour), 0));
    for (const Tick& tick : layout.time_ticks) {
        const int x = static_cast<int>(std::floor(X_Of(layout, span, tick.position)));
        painter.drawLine(x, area.top(), x, area.bottom());
    }
    for (const Tick& tick : layout.value_ticks) {
        const int y = static_cast<int>(std::lround(Y_Of(layout, span, tick.position)));
        painter.drawLine(area.left(), y, area.right(), y);
    }
    painter.setPen(QPen(QColor::fromRgb(Frame_Colour), 0));
    painter.drawRect(area.adjusted(-1, -1, 0, 0));

    painter.setPen(Qt::black);
    for (const Tick& tick : layout.time_ticks) {
        const QString label = QString::fromStdString(tick.label);
        const int width = painter.fontMetrics().horizontalAdvance(label);
        const int left = Label_Left(layout, std::floor(X_Of(layout, span, tick.position)), width);
        painter.drawText(QRect(left, area.bottom() + 4, width, text), Qt::AlignLeft | Qt::AlignTop, label);
    }
    for (const Tick& tick : layout.value_ticks) {
        const int y = static_cast<int>(std::lround(Y_Of(layout, span, tick.position)));
        painter.drawText(QRect(layout.whole.left(), y - text / 2, area.left() - 6 - layout.whole.left(), text),
                         Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(tick.label));
    }
    // Where the span begins and ends, in full, under the ticks; with no
    // reading there is no time to tell.
    const QRect ends(area.left(), area.bottom() + 6 + text, area.width(), text);
    painter.setPen(Qt::darkGray);
    if (layout.times) {
        painter.drawText(ends, Qt::AlignLeft | Qt::AlignTop,
                         QString::fromStdString(Format_Record_Date_Time(Civil_Of_Ms(steps.Clock_Of(span.t0)))));
        painter.drawText(ends, Qt::AlignRight | Qt::AlignTop,
                         QString::fromStdString(Format_Record_Date_Time(Civil_Of_Ms(steps.Clock_Of(span.t1)))));
    } else {
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("No readings"));
    }
    painter.setPen(Qt::black);
    painter.drawText(QRect(layout.whole.left() + 6, layout.whole.top() + 6, area.left(), text),
                     Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(layout.value_unit));
}

void Draw_Legend(QPainter& painter, const Plot_Layout& layout, const std::vector<std::unique_ptr<Trace>>& traces)
{
    const int text = layout.text_height;
    QStringList names;
    for (const auto& trace : traces)
        names << trace->Name();
    const Legend_Row row = Lay_Out_Legend(names, layout.whole.right() - layout.area.left(), painter.fontMetrics());
    const std::vector<QRect> entries = Legend_Entries(layout, row, painter.fontMetrics());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QRect& entry = entries[i];
        const Trace& trace = *traces[i];
        // A hidden trace: an empty swatch and a grey name.
        const QRect swatch(entry.left(), entry.top() + text / 2 - 1, 20, 3);
        if (trace.Shown())
            painter.fillRect(swatch, trace.Colour());
        else
            painter.fillRect(swatch, QColor::fromRgb(Grid_Colour));
        painter.setPen(trace.Shown() ? QColor(Qt::black) : QColor(Qt::gray));
        painter.drawText(entry.adjusted(Legend_Swatch, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                         row.names[static_cast<qsizetype>(i)]);
    }
    if (row.more > 0) {
        const int x = entries.empty() ? layout.area.left() : entries.back().right() + 1 + Legend_Space;
        painter.setPen(Qt::black);
        painter.drawText(
            QRect(x, entries.empty() ? layout.whole.top() + 6 : entries.back().top(), layout.whole.right() - x, text),
            Qt::AlignLeft | Qt::AlignTop, QStringLiteral("+%1 more").arg(row.more));
    }
}

// The crosshair dotted in grey, the cursors dashed in black with their letters.
void Draw_Cursors(QPainter& painter, const Plot_Layout& layout, const Plot_Span& span, const Plot_Overlay& overlay)
{
    const QRect& area = layout.area;
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (overlay.crosshair && area.contains(*overlay.crosshair)) {
        painter.setPen(QPen(Qt::gray, 0, Qt::DotLine));
        painter.drawLine(overlay.crosshair->x(), area.top(), overlay.crosshair->x(), area.bottom());
        painter.drawLine(area.left(), overlay.crosshair->y(), area.right(), overlay.crosshair->y());
    }
    const std::pair<std::optional<std::int64_t>, QString> cursors[] = {{overlay.cursor_a, QStringLiteral("A")},
                                                                       {overlay.cursor_b, QStringLiteral("B")}};
    for (const auto& [time, letter] : cursors) {
        if (!time)
            continue;
        const double x = X_Of(layout, span, static_cast<double>(*time));
        if (x < area.left() || x > area.right())
            continue;
        const int column = static_cast<int>(std::floor(x));
        painter.setPen(QPen(Qt::black, 0, Qt::DashLine));
        painter.drawLine(column, area.top(), column, area.bottom());
        painter.setPen(Qt::black);
        painter.drawText(QRect(column + 3, area.top() + 2, layout.text_height * 2, layout.text_height),
                         Qt::AlignLeft | Qt::AlignTop, letter);
    }
}

void Draw_Marked(QPainter& painter, const Plot_Layout& layout, const Plot_Span& span,
                 const std::vector<std::unique_ptr<Trace>>& traces, Marked_Point marked, const Clock_Steps& steps)
{
    if (marked.trace >= traces.size())
        return;
    const Trace& trace = *traces[marked.trace];
    if (marked.index >= trace.Points().Size() || !std::isfinite(trace.Points().Value(marked.index)))
        return;
    const QPointF at(X_Of(layout, span, static_cast<double>(steps.Elapsed_Of(trace.Points().Time(marked.index)))),
                     Y_Of(layout, span, trace.Points().Value(marked.index)));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(trace.Colour(), 1.5));
    painter.drawEllipse(at, 5, 5);
}

}  // namespace

void Draw_Plot(QPainter& painter, const Plot_Layout& layout, const Plot_Span& span,
               const std::vector<std::unique_ptr<Trace>>& traces, const Plot_Overlay& overlay)
{
    const Clock_Steps steps = Steps_Of(traces);
    painter.fillRect(layout.whole, Qt::white);
    Draw_Axes(painter, layout, span, steps);
    Draw_Legend(painter, layout, traces);
    painter.save();
    painter.setClipRect(layout.area);
    for (const auto& trace : traces)
        if (trace->Shown())
            Draw_Trace(painter, layout, span, *trace, steps);
    Draw_Cursors(painter, layout, span, overlay);
    if (overlay.marked)
        Draw_Marked(painter, layout, span, traces, *overlay.marked, steps);
    painter.restore();
}
