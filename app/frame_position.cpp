#include "app/frame_position.h"

#include <QPoint>
#include <QWidget>
#include <QWindow>

void Move_Frame_To(QWidget& window, const QPoint& corner)
{
    if (QWindow* handle = window.windowHandle())
        handle->setFramePosition(corner);
    else
        window.move(corner);
}
