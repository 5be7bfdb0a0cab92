#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "trend/plot_painter.h"
#include "trend/plot_span.h"
#include "trend/trace.h"

class QRubberBand;

// The plot on the screen and what the mouse and keyboard do to it: the wheel
// zooms around the pointer, a drag pans, a drag with the right button (or
// Ctrl) zooms into its rectangle, hovering marks the nearest point.
class Plot_Widget : public QWidget {
    Q_OBJECT
public:
    Plot_Widget(const std::vector<std::unique_ptr<Trace>>& traces, QWidget* parent);

    void Set_Quantity(Quantity quantity);
    Quantity Current_Quantity() const { return quantity_; }
    // The span on the plot's time, which leaves out the hours the clock
    // skipped (Steps_Of the traces); the times of the clock at its ends.
    const Plot_Span& Span() const { return span_; }
    std::pair<std::int64_t, std::int64_t> Clock_Span() const;
    // Values::Chosen: the user set the values too, which ends their fitting.
    enum class Values { Kept, Chosen };
    void Set_Span(const Plot_Span& span, Values values = Values::Kept);
    // While on, the values are fitted to the points in the time span shown.
    void Set_Auto_Values(bool on);
    bool Auto_Values() const { return auto_values_; }
    // The two cursors the keys A and B place at the pointer; Escape removes them.
    // Their times as the clock showed them.
    std::optional<std::int64_t> Cursor_A() const;
    std::optional<std::int64_t> Cursor_B() const;
    // The time (of the clock) and value under the pointer, while it is over the plot.
    std::optional<std::pair<double, double>> Pointer_Reading() const;

    // Shows every point of every file; Fitted until the user zooms or pans.
    void Fit_All();
    // The same at the user's asking: the span left goes into the history.
    void User_Fit_All();
    // The spans the user left, to go back to and forward again.
    void Zoom_Back();
    void Zoom_Forward();
    // The last `width_ms` up to the newest reading, moving on with the file.
    void Show_Last(std::int64_t width_ms);
    bool Fitted() const { return fitted_; }
    // The files gained or lost points. `last_before` is the latest time that
    // was there before: a view that showed it moves on with the new end.
    void Data_Changed(std::optional<std::int64_t> last_before);
    // Forget the marked point (its trace may be gone).
    void Clear_Mark();

    // The picture as the widget shows it, onto another painter (for export).
    void Render_Onto(QPainter& painter, const QRect& whole) const;

    // Time the last paint took, for the developer's benchmark.
    double Last_Paint_Ms() const { return last_paint_ms_; }

signals:
    void Span_Changed();
    void Hover_Text_Changed(const QString& text);
    void Painted();
    void Auto_Values_Changed(bool on);
    void Cursors_Changed();
    void Pointer_Changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Plot_Layout Layout() const;
    void Change_Span(const Plot_Span& span);
    void Mark_Nearest(QPoint at);
    void Refresh_Mark();
    // A click on a legend entry hides or shows its trace; true when it hit one.
    bool Toggle_Legend_Entry(QPoint at);
    void Fit_Values(Plot_Span& span) const;
    void Place_Cursor(std::optional<std::int64_t>& cursor);
    // Keeps the span shown now in the history, before the user changes it.
    void Remember_Span();
    // Shows the latest span of `from`, keeping the one shown now in `to`.
    void Step_Through_History(std::vector<Plot_Span>& from, std::vector<Plot_Span>& to);
    std::optional<std::int64_t> Last_Time() const;

    const std::vector<std::unique_ptr<Trace>>& traces_;
    Quantity quantity_ = Quantity::Volts;
    Plot_Span span_;
    bool fitted_ = true;  // showing everything, until the user zooms or pans
    bool auto_values_ = true;
    bool following_ = true;  // showing the newest reading: moves on with the end of the data
    std::optional<Marked_Point> marked_;
    std::optional<QPoint> hover_at_;  // where the pointer rests over the plot
    std::vector<Plot_Span> back_;     // spans left, the latest last
    std::vector<Plot_Span> forward_;  // spans gone back from
    QElapsedTimer last_wheel_;
    std::optional<std::int64_t> cursor_a_;
    std::optional<std::int64_t> cursor_b_;  // the notches of one turn of the wheel are one step back
    enum class Drag { None, Pan, Rectangle } drag_ = Drag::None;
    QPoint drag_from_;
    Plot_Span span_at_press_;
    QRubberBand* band_ = nullptr;
    double last_paint_ms_ = 0;
};
