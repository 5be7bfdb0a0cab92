#include "app/dialog_form.h"

#include <QCloseEvent>
#include <QEvent>

#include "app/error_guard.h"

TDialog_Form::TDialog_Form(Qt::WindowFlags flags, const QString& object_name, const QString& title)
    : QWidget(nullptr, flags)
{
    setObjectName(object_name);
    setWindowTitle(title);
}

bool TDialog_Form::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Also on showing: a window manager that refuses to hand focus to a
    // window shown from the program would leave it misplaced and stale.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        Run_Guarded([this] { FormActivate(); });
    return handled;
}

void TDialog_Form::closeEvent(QCloseEvent* event)
{
    // Closing only hides the window; it lives until the process ends.
    event->accept();
    Run_Guarded([this] { FormClose(); });
}
