#pragma once

class QPoint;
class QWidget;

// Puts a window's outer corner, its frame included, at the point: the same
// corner that QWidget::pos() reports, so a place read back is handed back
// unchanged. QWidget::move() takes the point for the frame only once the
// window manager has told Qt how large the frame is, and for the inside
// area before that; a window placed early would land lower and to the right
// of the place asked for by the frame's size.
void Move_Frame_To(QWidget& window, const QPoint& corner);
