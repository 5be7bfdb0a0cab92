#pragma once

#include <QWidget>

// The calibration and the output settings window: created once, shown and
// hidden, never destroyed. Their activation and closing reach their handlers
// inside the guard.
class TDialog_Form : public QWidget {
public:
    explicit TDialog_Form(Qt::WindowFlags flags);

    virtual void FormActivate() = 0;
    virtual void FormClose() = 0;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
