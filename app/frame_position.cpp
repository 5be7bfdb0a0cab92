/*
 * Fits a window's frame to a screen: the margins widen its size to the frame's, and the corner
 * clamped with that is in the coordinates Move_Frame_To takes.
 */
#include "app/frame_position.h"

#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "app/main_form.h"
#include "app/windows.h"

QMargins Frame_Margins(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

void Move_Frame_To(QWidget& window, const QPoint& corner)
{
    if (QWindow* handle = window.windowHandle())
        handle->setFramePosition(corner);
    else
        window.move(corner);
}

QPoint Corner_On_Screen(const QWidget& window, const QPoint& corner)
{
    const QScreen* screen = QGuiApplication::screenAt(corner);
    if (!screen)
        screen = window.screen();
    if (!screen)
        return corner;
    QMargins margins = Frame_Margins(window);
    if (margins.isNull() && Main_Form && Main_Form != &window)
        margins = Frame_Margins(*Main_Form);
    const QSize frame = window.size().grownBy(margins);
    const QRect area = screen->availableGeometry();
    // QRect::right() is left + width - 1, hence the + 1. With an area 1000 wide from 0, corner 900
    // and frame 300 give 700; a frame of 1200 gives -200, which the outer max lifts to 0.
    const int left = std::max(std::min(corner.x(), area.right() + 1 - frame.width()), area.left());
    const int top = std::max(std::min(corner.y(), area.bottom() + 1 - frame.height()), area.top());
    return {left, top};
}
