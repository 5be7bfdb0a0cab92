#pragma once

#include <QWidget>

// The calibration and the output settings window: created once, shown and
// hidden, never destroyed. Their activation and closing reach their handlers
// inside the guard.
class TDialog_Form : public QWidget {
public:
    // `object_name` is how the tests and the window system find the window.
    TDialog_Form(Qt::WindowFlags flags, const QString& object_name, const QString& title);

    virtual void FormActivate() = 0;
    virtual void FormClose() = 0;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
