#include "app/lamp.h"

#include <QPalette>
#include <QWidget>

void Set_Font_Colour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    // The loop dims a lamp on every pass; one already so needs no repaint.
    if (palette.color(QPalette::WindowText) == colour && palette.color(QPalette::Text) == colour)
        return;
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QColor Font_Colour(const QWidget* widget)
{
    return widget->palette().color(QPalette::WindowText);
}
