#pragma once

#include <Qt>

class QFont;
class QLabel;
class QString;
class QWidget;

// Whether a label keeps its design rectangle or takes the size of its text,
// keeping its top-left corner.
enum class Label_Size { Fixed, Fit_Text };

// A label of a window's layout at its design rectangle. `alignment` is whole,
// horizontal and vertical; `font`, when given, replaces the window's font.
QLabel* Make_Label(QWidget* parent, const QString& text, int left, int top, int width, int height,
                   Qt::Alignment alignment, Label_Size size, const QFont* font = nullptr);
