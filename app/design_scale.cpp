/*
 * Converts design pixels to screen pixels by the primary screen's logical density, asked for anew
 * on each call, and sizes widgets and fonts to match.
 */
#include "app/design_scale.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

double Design_Scale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the scale is 1.
    const double density = screen ? screen->logicalDotsPerInchY() : Design_Density;
    return density / Design_Density;
}

int Scaled(int design_pixels)
{
    return static_cast<int>(std::lround(design_pixels * Design_Scale()));
}

QRect Scaled_Rect(const Design_Box& box)
{
    return {Scaled(box.left), Scaled(box.top), Scaled(box.width), Scaled(box.height)};
}

void Place(QWidget* widget, const Design_Box& box)
{
    widget->setGeometry(Scaled_Rect(box));
}

QFont Design_Font(const QString& family, int height, bool bold)
{
    QFont font(family);
    // A point is 1/72 inch, so 29 design pixels become 24 points.
    font.setPointSizeF(height * 72.0 / Design_Density);
    font.setBold(bold);
    return font;
}
