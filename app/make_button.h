#pragma once

class QPushButton;
class QString;
class QWidget;

// A push button of a window's layout, at its design rectangle.
QPushButton* Make_Button(QWidget* parent, const QString& text, int left, int top, int width, int height);
