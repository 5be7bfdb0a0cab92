#include "app/dialog_form.h"

#include <QCloseEvent>
#include <QEvent>

#include "app/error_guard.h"
#include "app/frame_position.h"

TDialog_Form::TDialog_Form(Qt::WindowFlags flags, const QString& object_name, const QString& title)
    : QWidget(nullptr, flags)
{
    setObjectName(object_name);
    setWindowTitle(title);
}

bool TDialog_Form::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Shown for the first time, the window was placed with the main window's
    // frame for its own; once the window manager has framed it (its first
    // move), the place is checked again with its own frame.
    if (unframed_place_ && event->type() == QEvent::Move && !Frame_Margins(*this).isNull()) {
        const QPoint placed = *unframed_place_;
        unframed_place_.reset();
        Run_Guarded([this, placed] {
            const QPoint corner = Corner_On_Screen(*this, placed);
            if (corner != placed)
                Move_Frame_To(*this, corner);
        });
    }
    // Also on showing: a window manager that refuses to hand focus to a
    // window shown from the program would leave it stale.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        Run_Guarded([this] { FormActivate(); });
    return handled;
}

void TDialog_Form::Show_Placed()
{
    show();
    // Placed once per showing, after the window is shown (showing hands the
    // window system the place the window had): the window manager activates
    // the window again at the end of every drag, and the user's place must
    // stand.
    const QPoint corner = Corner_On_Screen(*this, Shown_Corner());
    Move_Frame_To(*this, corner);
    if (Frame_Margins(*this).isNull())
        unframed_place_ = corner;
    raise();
    activateWindow();
}

void TDialog_Form::closeEvent(QCloseEvent* event)
{
    // Closing only hides the window; it lives until the process ends.
    event->accept();
    Run_Guarded([this] { FormClose(); });
}
