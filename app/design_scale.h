#pragma once

#include <QFont>
#include <QRect>
#include <QString>

#include "app/core/design_layout.h"

class QWidget;

// Layouts are drawn at 87 pixels per inch and scaled to the screen when a
// window is created.
constexpr double Design_Density = 87.0;

double Design_Scale();
int Scaled(int design_pixels);
QRect Scaled_Rect(const Design_Box& box);

// Places a child at its design rectangle, scaled.
void Place(QWidget* widget, const Design_Box& box);

// A font whose characters are `height` design pixels tall: given in points,
// it follows the screen density the same way the layout does.
QFont Design_Font(const QString& family, int height, bool bold = false);
