#pragma once

#include <QColor>

class QLabel;
class QWidget;

inline const QColor Lamp_Lit{0, 146, 146};
inline const QColor Lamp_Dim{0, 68, 68};
inline const QColor Bezel_Colour{30, 30, 30};

// A lamp is a label whose font colour is switched between the two.
void Set_Font_Colour(QWidget* widget, const QColor& colour);
QColor Font_Colour(const QWidget* widget);
