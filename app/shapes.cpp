/*
 * Paints a window's decoration: filled, outlined shapes and two-tone frames. Both widgets let the
 * mouse through to what lies beneath, and both work from their current rect at each paint, so a
 * resize needs no other bookkeeping.
 */
#include "app/shapes.h"

#include <QPainter>
#include <QPolygonF>

TShape::TShape(QWidget* parent, Shape_Kind kind, const QColor& fill, const QColor& outline)
    : QWidget(parent),
      kind_(kind),
      fill_(fill),
      outline_(outline)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(outline_, 1));
    painter.setBrush(fill_);
    // A one-pixel pen straddles its path, so the path runs half a pixel inside the edge: in a
    // widget 20 wide it goes from 0.5 to 19.5 and the stroke fills 0 to 20.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (kind_) {
    case Shape_Kind::Rectangle:
        painter.drawRect(area);
        break;
    case Shape_Kind::Rounded_Rectangle: {
        painter.setRenderHint(QPainter::Antialiasing);
        // A quarter of the shorter side: a widget of 40 by 20 has an area of 39 by 19 and a radius
        // of 4.75.
        const qreal radius = std::min(area.width(), area.height()) / 4.0;
        painter.drawRoundedRect(area, radius, radius);
        break;
    }
    case Shape_Kind::Triangle_Right: {
        painter.setRenderHint(QPainter::Antialiasing);
        const QPolygonF triangle{QPointF(area.left(), area.top()), QPointF(area.right(), area.center().y()),
                                 QPointF(area.left(), area.bottom())};
        painter.drawPolygon(triangle);
        break;
    }
    }
}

QRect Inside_Of(const QWidget* shape)
{
    return shape->geometry().adjusted(1, 1, -1, -1);
}

TBevel::TBevel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    painter.setPen(light);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn after the light lines, so the two corners they share, top right and bottom left, end
    // up dark.
    painter.setPen(dark);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}
