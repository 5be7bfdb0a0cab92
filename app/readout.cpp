#include "app/readout.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>

#include "app/lamp.h"
#include "app/readout_accessible.h"

namespace {

// Where a plain label breaks lines; it shows a CR as a space.
bool Ends_Line(char32_t code_point)
{
    return code_point == U'\n' || code_point == 0x2028 || code_point == 0x2029;
}

qreal Advance_Of(const QFontMetricsF& metrics, char32_t code_point)
{
    if (code_point <= 0xFFFF)
        return metrics.horizontalAdvance(QChar(static_cast<char16_t>(code_point)));
    return metrics.horizontalAdvance(QString::fromUcs4(&code_point, 1));
}

}  // namespace

TReadout::TReadout(QWidget* parent, const QString& text, Alignment alignment, const QColor& fill)
    : QWidget(parent),
      text_(text),
      alignment_(alignment),
      fill_(fill)
{
    Make_Readouts_Accessible();
    // Every pixel is drawn here: Qt need not draw the bezel beneath first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    pictures_.Reset(font(), devicePixelRatioF());
}

void TReadout::Place(const QRect& text_box, const QRect& fill_area)
{
    const QRect area = alignment_ == Alignment::Centre ? text_box.intersected(fill_area)
                                                         : QRect(text_box.topLeft(), fill_area.bottomRight()).intersected(fill_area);
    setGeometry(area);
    text_box_ = QRectF(text_box.translated(-area.topLeft()));
    Lay_Out_Again();
}

void TReadout::setText(const QString& text)
{
    if (text == text_)
        return;
    std::vector<Cell> cells = Lay_Out(text);
    const QRgb colour = Colour();
    QRegion changed;
    for (std::size_t i = 0; i < std::max(cells.size(), cells_.size()); ++i) {
        const Cell* before = i < cells_.size() ? &cells_[i] : nullptr;
        const Cell* after = i < cells.size() ? &cells[i] : nullptr;
        if (before && after && *before == *after)
            continue;
        if (before)
            changed += Ink_Of(*before, colour);
        if (after)
            changed += Ink_Of(*after, colour);
    }
    text_ = text;
    cells_ = std::move(cells);
    if (!changed.isEmpty())
        update(changed);
    if (QAccessible::isActive())
        Tell_Readout_Changed(this);
}

void TReadout::Set_Lit(bool lit)
{
    if (lit == lit_)
        return;
    lit_ = lit;
    update();
}

QRgb TReadout::Colour() const
{
    return (lit_ ? Lamp_Lit : Lamp_Dim).rgba();
}

std::vector<TReadout::Cell> TReadout::Lay_Out(const QString& text) const
{
    const QFontMetricsF metrics(font());
    const qreal line_height = metrics.ascent() + metrics.descent();
    QList<uint> code_points = text.toUcs4();
    for (uint& code_point : code_points)
        if (code_point == U'\r')
            code_point = U' ';

    std::vector<std::pair<qsizetype, qsizetype>> lines;  // first, past the last
    qsizetype first = 0;
    for (qsizetype i = 0; i < code_points.size(); ++i)
        if (Ends_Line(code_points[i])) {
            lines.emplace_back(first, i);
            first = i + 1;
        }
    lines.emplace_back(first, code_points.size());

    qreal top = text_box_.top();
    if (alignment_ == Alignment::Centre)
        top += (text_box_.height() - static_cast<qreal>(lines.size()) * line_height) / 2;
    std::vector<Cell> cells;
    for (const auto& [begin, end] : lines) {
        // Lines below the widget are not drawn, nor laid out.
        if (top >= height())
            break;
        qreal left = text_box_.left();
        if (alignment_ == Alignment::Centre) {
            qreal width = 0;
            for (qsizetype i = begin; i < end; ++i)
                width += Advance_Of(metrics, code_points[i]);
            left += (text_box_.width() - width) / 2;
        }
        for (qsizetype i = begin; i < end && left < width(); ++i) {
            cells.push_back(Cell{code_points[i], QPointF(left, top)});
            left += Advance_Of(metrics, code_points[i]);
        }
        top += line_height;
    }
    return cells;
}

QRect TReadout::Ink_Of(const Cell& cell, QRgb colour)
{
    const Glyph_Pictures::Picture& picture = pictures_.Of(cell.code_point, cell.pen, colour);
    if (picture.ink.isEmpty())
        return {};
    const QPointF place = QPointF(pictures_.Whole_Pixel(cell.pen)) / pictures_.Pixel_Ratio();
    return QRectF(picture.ink).translated(place).toAlignedRect();
}

void TReadout::Lay_Out_Again()
{
    cells_ = Lay_Out(text_);
    update();
}

void TReadout::paintEvent(QPaintEvent* event)
{
    if (pictures_.Pixel_Ratio() != devicePixelRatioF())
        pictures_.Reset(font(), devicePixelRatioF());
    QPainter painter(this);
    for (const QRect& area : event->region())
        painter.fillRect(area, fill_);
    const QRgb colour = Colour();
    const QRect bounds = event->rect();
    for (const Cell& cell : cells_) {
        const Glyph_Pictures::Picture& picture = pictures_.Of(cell.code_point, cell.pen, colour);
        if (picture.ink.isEmpty())
            continue;
        const QPointF place = QPointF(pictures_.Whole_Pixel(cell.pen)) / pictures_.Pixel_Ratio();
        if (!QRectF(picture.ink).translated(place).intersects(bounds))
            continue;
        painter.drawImage(place + QPointF(picture.top_left), picture.image);
    }
}

void TReadout::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        pictures_.Reset(font(), devicePixelRatioF());
        Lay_Out_Again();
    }
    QWidget::changeEvent(event);
}
