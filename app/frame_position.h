#pragma once

class QMargins;
class QPoint;
class QWidget;

// Puts a window's outer corner, its frame included, at the point: the same
// corner that QWidget::pos() reports, so a place read back is handed back
// unchanged. QWidget::move() takes the point for the frame only once the
// window manager has told Qt how large the frame is, and for the inside
// area before that; a window placed early would land lower and to the right
// of the place asked for by the frame's size.
void Move_Frame_To(QWidget& window, const QPoint& corner);

// How far the window manager's frame reaches out from the window's inside
// on each side; all 0 until the window manager has framed the window, and
// without a window manager.
QMargins Frame_Margins(const QWidget& window);

// The corner nearest to `corner` at which the window's whole frame lies on
// the available area of the screen (the screen less its panels) that holds
// the corner, or the window's own screen. A frame larger than the area keeps
// its title bar on it. A window not yet framed is taken to get a frame like
// the main window's.
QPoint Corner_On_Screen(const QWidget& window, const QPoint& corner);
