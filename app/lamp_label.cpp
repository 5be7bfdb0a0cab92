#include "app/lamp_label.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>

void TLamp_Label::Stand_On_Bezel(const QWidget* bezel, const QColor& bezel_fill)
{
    // The bezel's outline is one pixel wide.
    if (!bezel->geometry().adjusted(1, 1, -1, -1).contains(geometry()))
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
    look.text_colour = palette().color(foregroundRole()).rgba();
    look.fill_colour = palette().color(backgroundRole()).rgba();
    look.enabled = isEnabled();
    look.size = size();
    look.pixel_ratio = devicePixelRatioF();
    return look;
}

const TLamp_Label::Look* TLamp_Label::Kept_Look(const Look& wanted) const
{
    for (const Look& look : looks_)
        if (!look.picture.isNull() && look.text == wanted.text && look.text_colour == wanted.text_colour &&
            look.fill_colour == wanted.fill_colour && look.enabled == wanted.enabled && look.size == wanted.size &&
            look.pixel_ratio == wanted.pixel_ratio)
            return &look;
    return nullptr;
}

void TLamp_Label::paintEvent(QPaintEvent* event)
{
    // A see-through lamp shows what lies beneath it, so no picture of it holds.
    if (drawing_look_ || !autoFillBackground()) {
        QLabel::paintEvent(event);
        return;
    }
    if (const Look* look = Kept_Look(Look_Now())) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, look->picture);
        return;
    }
    QLabel::paintEvent(event);
    // Not from here: while the window paints, a painter begun on one of its
    // widgets draws into the window whatever device it was meant for.
    if (!picture_asked_) {
        picture_asked_ = true;
        QMetaObject::invokeMethod(this, [this] { Take_Picture(); }, Qt::QueuedConnection);
    }
}

void TLamp_Label::Take_Picture()
{
    picture_asked_ = false;
    Look wanted = Look_Now();
    if (!autoFillBackground() || Kept_Look(wanted))
        return;
    // Drawn by the label itself, background and all, as it is on screen.
    wanted.picture = QPixmap(wanted.size * wanted.pixel_ratio);
    wanted.picture.setDevicePixelRatio(wanted.pixel_ratio);
    drawing_look_ = true;
    render(&wanted.picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    drawing_look_ = false;
    looks_[next_look_] = std::move(wanted);
    next_look_ = (next_look_ + 1) % looks_.size();
}

void TLamp_Label::changeEvent(QEvent* event)
{
    // What the kept looks do not record.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::LayoutDirectionChange)
        looks_ = {};
    QLabel::changeEvent(event);
}
