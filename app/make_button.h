#pragma once

struct Design_Box;
class QPushButton;
class QString;
class QWidget;

// A push button of a window's layout, at its design rectangle.
QPushButton* Make_Button(QWidget* parent, const QString& text, const Design_Box& box);
