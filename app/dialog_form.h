#pragma once

#include <QPoint>
#include <QPointF>
#include <QWidget>
#include <optional>

// The calibration and the output settings window: created once, shown and
// hidden, never destroyed. Their activation and closing reach their handlers
// inside the guard.
class TDialog_Form : public QWidget {
public:
    // `object_name` is how the tests and the window system find the window.
    TDialog_Form(Qt::WindowFlags flags, const QString& object_name, const QString& title);

    virtual void FormActivate() = 0;
    virtual void FormClose() = 0;

    // Shows, places, raises and activates the window.
    void Show_Placed();

protected:
    // Where the frame's corner goes each time the window is shown.
    virtual QPoint Shown_Corner() const = 0;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The last click outside the window, and the last one before it was
    // last shown: the window system's time and the place on the screen.
    struct Press {
        quint64 time;
        QPointF place;
    };
    std::optional<Press> last_press_elsewhere_;
    std::optional<Press> opening_press_;
    // Where the window was put before it had a frame of its own.
    std::optional<QPoint> unframed_place_;
};

// Brings back the program's windows that the user minimised while a dialog
// was open, when it ends.
void Restore_Minimised_Windows();
