#pragma once

#include <Qt>

struct Design_Box;
class QFont;
class QLabel;
class QString;
class QWidget;

// Whether a label keeps its design rectangle or takes the size of its text,
// keeping its top-left corner.
enum class Label_Size { Fixed, Fit_Text };

// A label of a window's layout at its design rectangle. `alignment` is whole,
// horizontal and vertical; `font`, when given, replaces the window's font.
QLabel* Make_Label(QWidget* parent, const QString& text, const Design_Box& box, Qt::Alignment alignment,
                   Label_Size size, const QFont* font = nullptr);
