/*
 * Draws a text as cells, each holding a character, its pen position, its picture and the rectangle
 * that picture inks. A new text is laid out into spare_, compared index by index with cells_ and
 * then swapped in, so a repaint covers one rectangle around the cells that differ. Changes of
 * font, place or pixel ratio lay the whole text out again, because pens and pictures depend on
 * them; a change of lamp state retakes the pictures alone.
 */
#include "app/readout.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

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
    // Line height, tab stop and the advance table must be set before any layout; the text itself
    // is laid out once a text box is known.
    Take_Font();
}

void TReadout::Take_Font()
{
    pictures_.Reset(font(), devicePixelRatioF());
    // Marks every advance as not yet measured, so no width of the former font survives.
    ascii_advances_.fill(-1);
    const QFontMetricsF metrics(font());
    line_height_ = metrics.ascent() + metrics.descent();
    // A label's tab stops stand eight x's apart.
    tab_stop_ = std::max<qreal>(1, qRound(metrics.horizontalAdvance(QLatin1Char('x')) * 8));
}

void TReadout::Place(const QRect& text_box, const QRect& fill_area)
{
    // A centred text is cut to its own box, while one from the top left may run on to the far
    // corner of the fill area.
    const QRect area = alignment_ == Alignment::Centre
        ? text_box.intersected(fill_area)
        : QRect(text_box.topLeft(), fill_area.bottomRight()).intersected(fill_area);
    setGeometry(area);
    // The box is kept uncut, so its corner can be negative here and centring still refers to the
    // full box.
    text_box_ = QRectF(text_box.translated(-area.topLeft()));
    Lay_Out_Again();
}

void TReadout::setText(const QString& text)
{
    if (text == text_)
        return;
    Lay_Out(text);
    const QRgb colour = Colour();
    // One rectangle around all that changed: the digits that move together
    // lie side by side, and a rectangle is far cheaper to mark than a region.
    QRect changed;
    for (std::size_t i = 0; i < std::max(spare_.size(), cells_.size()); ++i) {
        Cell* before = i < cells_.size() ? &cells_[i] : nullptr;
        Cell* after = i < spare_.size() ? &spare_[i] : nullptr;
        // Requires an equal pen too. With digits of equal advance, going from 12.3 to 12.4 redraws
        // the last digit alone, but a centred text that changes width shifts its pens and is
        // redrawn throughout.
        if (before && after && before->Same_Place_And_Character(*after)) {
            // The old picture can be taken over because Set_Lit retakes every picture, so it
            // already has the current colour.
            after->picture = std::move(before->picture);
            after->place = before->place;
            after->ink = before->ink;
            continue;
        }
        // The old ink must be marked as well as the new, or remains of a wider or vanished
        // character would stay on screen.
        if (before)
            changed |= before->ink;
        if (after) {
            Take_Picture(*after, colour);
            changed |= after->ink;
        }
    }
    text_ = text;
    cells_.swap(spare_);
    if (!changed.isEmpty())
        update(changed);
    // Told after text_ is replaced, so a reader that asks back gets the new text.
    if (QAccessible::isActive())
        Tell_Readout_Changed(this);
}

void TReadout::Set_Lit(bool lit)
{
    if (lit == lit_)
        return;
    lit_ = lit;
    // Colour does not move a pen, so the layout stands and just the pictures are taken again.
    Take_Pictures();
    update();
    Tell_Lit_Changed(this);
}

QRgb TReadout::Colour() const
{
    return (lit_ ? Lamp_Lit : Lamp_Dim).rgba();
}

qreal TReadout::Advance_Of(char32_t code_point) const
{
    // Characters are measured singly, so a line's width is the plain sum of its advances, without
    // kerning.
    if (code_point < ascii_advances_.size()) {
        qreal& kept = ascii_advances_[code_point];
        if (kept < 0)
            kept = QFontMetricsF(font()).horizontalAdvance(QChar(static_cast<char16_t>(code_point)));
        return kept;
    }
    return QFontMetricsF(font()).horizontalAdvance(QString::fromUcs4(&code_point, 1));
}

void TReadout::Lay_Out(const QString& text)
{
    code_points_.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        char32_t code_point = unit;
        // Joins a surrogate pair into one code point, so it gets one cell; a lone half becomes the
        // replacement character.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            code_point = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            code_point = QChar::ReplacementCharacter;
        } else if (unit == u'\r' || (unit == u'\t' && alignment_ == Alignment::Centre)) {
            code_point = U' ';
        }
        code_points_.push_back(code_point);
    }

    lines_.clear();
    std::size_t first = 0;
    for (std::size_t i = 0; i < code_points_.size(); ++i)
        if (Ends_Line(code_points_[i])) {
            // The line end belongs to neither line: "ab\ncd" gives (0, 2) and (3, 5). An empty
            // text still gives one empty line, (0, 0).
            lines_.emplace_back(first, i);
            first = i + 1;
        }
    lines_.emplace_back(first, code_points_.size());

    qreal top = text_box_.top();
    if (alignment_ == Alignment::Centre)
        top += (text_box_.height() - static_cast<qreal>(lines_.size()) * line_height_) / 2;
    spare_.clear();
    for (const auto& [begin, end] : lines_) {
        // Lines below the widget are not drawn, nor laid out.
        if (top >= height())
            break;
        qreal left = text_box_.left();
        if (alignment_ == Alignment::Centre) {
            qreal width = 0;
            for (std::size_t i = begin; i < end; ++i)
                width += Advance_Of(code_points_[i]);
            left += (text_box_.width() - width) / 2;
        }
        // A character that starts inside the right edge is kept even if it is cut off there.
        for (std::size_t i = begin; i < end && left < width(); ++i) {
            const char32_t code_point = code_points_[i];
            if (code_point == U'\t') {
                // Only a line from the left has tabs: on to the next stop,
                // the blank between drawn as a space.
                const qreal along = left - text_box_.left();
                spare_.push_back(Cell{U' ', QPointF(left, top), {}, {}, {}});
                // With stops 40 apart, a pen at 50 advances 30 to reach 80; a pen exactly on 40
                // advances a full 40.
                left += std::floor((along + tab_stop_) / tab_stop_) * tab_stop_ - along;
                continue;
            }
            spare_.push_back(Cell{code_point, QPointF(left, top), {}, {}, {}});
            left += Advance_Of(code_point);
        }
        top += line_height_;
    }
}

// Each cell holds its own picture, so the paint needs no lookup, and a
// picture the kept ones have let go of still draws.
void TReadout::Take_Pictures()
{
    const QRgb colour = Colour();
    for (Cell& cell : cells_)
        Take_Picture(cell, colour);
}

void TReadout::Take_Picture(Cell& cell, QRgb colour)
{
    cell.picture = pictures_.Of(cell.code_point, cell.pen, colour);
    // Dividing by the pixel ratio turns the whole device pixel into widget coordinates. The ink is
    // then rounded outwards, so partly covered pixels are repainted too.
    cell.place = QPointF(pictures_.Whole_Pixel(cell.pen)) / pictures_.Pixel_Ratio();
    cell.ink = cell.picture.ink.isEmpty() ? QRect() : QRectF(cell.picture.ink).translated(cell.place).toAlignedRect();
}

void TReadout::Lay_Out_Whole_Text()
{
    Lay_Out(text_);
    cells_.swap(spare_);
    Take_Pictures();
}

void TReadout::Lay_Out_Again()
{
    Lay_Out_Whole_Text();
    update();
}

void TReadout::paintEvent(QPaintEvent* event)
{
    // The ratio can change without a font change, as on a move to another screen. The update() of
    // Lay_Out_Again is not needed here, since painting is under way.
    if (pictures_.Pixel_Ratio() != devicePixelRatioF()) {
        pictures_.Reset(font(), devicePixelRatioF());
        Lay_Out_Whole_Text();
    }
    QPainter painter(this);
    for (const QRect& area : event->region())
        painter.fillRect(area, fill_);
    const QRect bounds = event->rect();
    // Tests against the bounding rectangle; Qt clips to the region, so a cell between its parts
    // costs a needless draw but leaves no mark.
    for (const Cell& cell : cells_)
        if (cell.ink.intersects(bounds))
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
