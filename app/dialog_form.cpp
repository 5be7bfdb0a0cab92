#include "app/dialog_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <algorithm>
#include <cmath>

#include "app/error_guard.h"
#include "app/frame_position.h"

TDialog_Form::TDialog_Form(Qt::WindowFlags flags, const QString& object_name, const QString& title)
    : QWidget(nullptr, flags)
{
    setObjectName(object_name);
    setWindowTitle(title);
    qApp->installEventFilter(this);
}

bool TDialog_Form::event(QEvent* event)
{
    if (event->type() == QEvent::Show)
        opening_press_ = last_press_elsewhere_;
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

// The window opens over the button that opens it: the second click of a
// double-click on that button must not act on what lies under it here. A
// click is that second one when it comes within the double-click interval
// and distance of the last click outside the window, by the times the window
// system gave them, as Qt itself judges a double-click.
bool TDialog_Form::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    const Press press{mouse->timestamp(), mouse->globalPosition()};
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) {
        if (type == QEvent::MouseButtonPress)
            last_press_elsewhere_ = press;
        return false;
    }
    if (!opening_press_)
        return false;
    const QPointF moved = press.place - opening_press_->place;
    return press.time - opening_press_->time < static_cast<quint64>(QApplication::doubleClickInterval()) &&
        std::max(std::abs(moved.x()), std::abs(moved.y())) <= QGuiApplication::styleHints()->mouseDoubleClickDistance();
}

void TDialog_Form::closeEvent(QCloseEvent* event)
{
    // Closing only hides the window; it lives until the process ends.
    event->accept();
    Run_Guarded([this] { FormClose(); });
}

void TDialog_Form::keyPressEvent(QKeyEvent* event)
{
    // Escape does what the title bar's close button does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Restore_Minimised_Windows()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isMinimized())
            window->showNormal();
}
