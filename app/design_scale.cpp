/*
 * Converts design pixels to screen pixels by the primary screen's logical density, read afresh on
 * each call.
 */
#include "app/design_scale.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

double Design_Scale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double density = screen ? screen->logicalDotsPerInchY() : Design_Density;
    return density / Design_Density;
}

int Scaled(int design_pixels)
{
    return static_cast<int>(std::lround(design_pixels * Design_Scale()));
}

QRect Scaled_Rect(int left, int top, int width, int height)
{
    // Position and size round separately: at 96 dpi, left 5 and width 5 become 6 and 6.
    return {Scaled(left), Scaled(top), Scaled(width), Scaled(height)};
}

void Place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(Scaled_Rect(left, top, width, height));
}

QFont Design_Font(const QString& family, int height, bool bold)
{
    QFont font(family);
    // Height 29 gives 24 points; Qt applies the density to points, so Scaled() here would count it
    // twice.
    font.setPointSizeF(height * 72.0 / Design_Density);
    font.setBold(bold);
    return font;
}
