#include "app/lamp_label.h"

#include "app/readout_accessible.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>

#include "app/lamp.h"
#include "app/shapes.h"

void TLamp_Label::Set_Lit(bool lit)
{
    if (lit == lit_)
        return;
    lit_ = lit;
    update();
    Tell_Lit_Changed(this);
}

void TLamp_Label::Stand_On_Bezel(const QWidget* bezel, const QColor& bezel_fill)
{
    if (!Inside_Of(bezel).contains(geometry()))
        return;
    QPalette colours = palette();
    colours.setColor(QPalette::Window, bezel_fill);
    setPalette(colours);
    setAutoFillBackground(true);
    raise();
}

TLamp_Label::Look TLamp_Label::Look_Now() const
{
    Look look;
    look.text = text();
    look.text_colour = (lit_ ? Lamp_Lit : Lamp_Dim).rgba();
    look.fill_colour = palette().color(backgroundRole()).rgba();
    look.enabled = isEnabled();
    look.size = size();
    look.pixel_ratio = devicePixelRatioF();
    return look;
}

const TLamp_Label::Picture* TLamp_Label::Kept_Picture(const Look& wanted) const
{
    for (const Picture& picture : pictures_)
        if (!picture.pixels.isNull() && picture.look == wanted)
            return &picture;
    return nullptr;
}

void TLamp_Label::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A see-through lamp shows what lies beneath it, so no picture of it holds.
    if (!autoFillBackground()) {
        Draw_Text(painter);
        return;
    }
    const Look wanted = Look_Now();
    const Picture* picture = Kept_Picture(wanted);
    if (!picture)
        picture = &Take_Picture(wanted);
    painter.drawPixmap(0, 0, picture->pixels);
}

// As a plain label draws its text, in the lamp's colour.
void TLamp_Label::Draw_Text(QPainter& painter) const
{
    QPalette colours = palette();
    colours.setColor(foregroundRole(), lit_ ? Lamp_Lit : Lamp_Dim);
    const int flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) |
        (text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    style()->drawItemText(&painter, contentsRect(), flags, colours, isEnabled(), text(), foregroundRole());
}

// Drawn on a pixmap of its own, the lamp's fill and then its text, as the
// label would draw itself on the screen.
const TLamp_Label::Picture& TLamp_Label::Take_Picture(const Look& wanted)
{
    QPixmap pixels(wanted.size * wanted.pixel_ratio);
    pixels.setDevicePixelRatio(wanted.pixel_ratio);
    pixels.fill(QColor::fromRgba(wanted.fill_colour));
    {
        QPainter painter(&pixels);
        Draw_Text(painter);
    }
    Picture& kept = pictures_[next_picture_];
    kept = Picture{wanted, std::move(pixels)};
    next_picture_ = (next_picture_ + 1) % pictures_.size();
    return kept;
}

void TLamp_Label::changeEvent(QEvent* event)
{
    // What the kept looks do not record.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::LayoutDirectionChange)
        pictures_ = {};
    QLabel::changeEvent(event);
}
