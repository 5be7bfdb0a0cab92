#include "app/readout.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "app/lamp.h"
#include "app/readout_accessible.h"

namespace {

// Where a plain label breaks lines; it shows a CR as a space.
bool Ends_Line(char32_t code_point)
{
    return code_point == U'\n' || code_point == 0x2028 || code_point == 0x2029;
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
    Take_Font();
}

void TReadout::Take_Font()
{
    pictures_.Reset(font(), devicePixelRatioF());
    ascii_advances_.fill(-1);
    const QFontMetricsF metrics(font());
    line_height_ = metrics.ascent() + metrics.descent();
}

void TReadout::Place(const QRect& text_box, const QRect& fill_area)
{
    const QRect area = alignment_ == Alignment::Centre
        ? text_box.intersected(fill_area)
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
    // One rectangle around all that changed: the digits that move together
    // lie side by side, and a rectangle is far cheaper to mark than a region.
    QRect changed;
    for (std::size_t i = 0; i < std::max(cells.size(), cells_.size()); ++i) {
        const Cell* before = i < cells_.size() ? &cells_[i] : nullptr;
        Cell* after = i < cells.size() ? &cells[i] : nullptr;
        if (before && after && before->Same_Place_And_Character(*after)) {
            after->picture = before->picture;
            after->place = before->place;
            continue;
        }
        if (before)
            changed |= before->Ink();
        if (after) {
            Take_Picture(*after, colour);
            changed |= after->Ink();
        }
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
    Take_Pictures(cells_);
    update();
}

QRgb TReadout::Colour() const
{
    return (lit_ ? Lamp_Lit : Lamp_Dim).rgba();
}

qreal TReadout::Advance_Of(char32_t code_point) const
{
    if (code_point < ascii_advances_.size()) {
        qreal& kept = ascii_advances_[code_point];
        if (kept < 0)
            kept = QFontMetricsF(font()).horizontalAdvance(QChar(static_cast<char16_t>(code_point)));
        return kept;
    }
    return QFontMetricsF(font()).horizontalAdvance(QString::fromUcs4(&code_point, 1));
}

std::vector<TReadout::Cell> TReadout::Lay_Out(const QString& text)
{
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
        top += (text_box_.height() - static_cast<qreal>(lines.size()) * line_height_) / 2;
    std::vector<Cell> cells;
    cells.reserve(static_cast<std::size_t>(code_points.size()));
    for (const auto& [begin, end] : lines) {
        // Lines below the widget are not drawn, nor laid out.
        if (top >= height())
            break;
        qreal left = text_box_.left();
        if (alignment_ == Alignment::Centre) {
            qreal width = 0;
            for (qsizetype i = begin; i < end; ++i)
                width += Advance_Of(code_points[i]);
            left += (text_box_.width() - width) / 2;
        }
        for (qsizetype i = begin; i < end && left < width(); ++i) {
            cells.push_back(Cell{code_points[i], QPointF(left, top), {}, {}});
            left += Advance_Of(code_points[i]);
        }
        top += line_height_;
    }
    return cells;
}

// Each cell holds its own picture, so the paint needs no lookup, and a
// picture the kept ones have let go of still draws.
void TReadout::Take_Pictures(std::vector<Cell>& cells)
{
    const QRgb colour = Colour();
    for (Cell& cell : cells)
        Take_Picture(cell, colour);
}

void TReadout::Take_Picture(Cell& cell, QRgb colour)
{
    cell.picture = pictures_.Of(cell.code_point, cell.pen, colour);
    cell.place = QPointF(pictures_.Whole_Pixel(cell.pen)) / pictures_.Pixel_Ratio();
}

QRect TReadout::Cell::Ink() const
{
    if (picture.ink.isEmpty())
        return {};
    return QRectF(picture.ink).translated(place).toAlignedRect();
}

void TReadout::Lay_Out_Again()
{
    cells_ = Lay_Out(text_);
    Take_Pictures(cells_);
    update();
}

void TReadout::paintEvent(QPaintEvent* event)
{
    if (pictures_.Pixel_Ratio() != devicePixelRatioF()) {
        pictures_.Reset(font(), devicePixelRatioF());
        cells_ = Lay_Out(text_);
        Take_Pictures(cells_);
    }
    QPainter painter(this);
    for (const QRect& area : event->region())
        painter.fillRect(area, fill_);
    const QRect bounds = event->rect();
    for (const Cell& cell : cells_)
        if (cell.Ink().intersects(bounds))
            painter.drawImage(cell.place + cell.picture.top_left, cell.picture.image);
}

void TReadout::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        Take_Font();
        Lay_Out_Again();
    }
    QWidget::changeEvent(event);
}
