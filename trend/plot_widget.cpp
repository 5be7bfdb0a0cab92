/*
 * Shows the traces and turns mouse, wheel and keys into changes of one visible span. Input
 * handlers work out a new span and hand it to Set_Span, which settles the fitting and following
 * flags; Change_Span then stores it, asks for a repaint, renews the mark and tells listeners.
 * Fit_All and Data_Changed set the span directly, as new readings must not end fitting. Span and
 * cursors are held in elapsed time and become clock time when points are looked up or times handed
 * out.
 */
#include "trend/plot_widget.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "trend/readout_text.h"

namespace {

constexpr double Key_Zoom = 0.5;    // one key press halves or doubles the span
constexpr double Key_Pan = 0.1;     // one key press moves a tenth of the span
constexpr double Wheel_Step = 0.8;  // one notch of the wheel
constexpr int Wheel_Turn_Ms = 800;  // notches closer together are one turn
constexpr std::size_t History_Length = 100;

}  // namespace

// traces_ refers to the caller's vector, since unique_ptrs cannot be copied, so that vector must
// outlive the widget. Without mouse tracking, moves would arrive only while a button is held, and
// there would be no hover text.
Plot_Widget::Plot_Widget(const std::vector<std::unique_ptr<Trace>>& traces, QWidget* parent)
    : QWidget(parent),
      traces_(traces)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 200);
    // The whole area is painted each time: nothing behind it needs drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Plot_Widget::Set_Quantity(Quantity quantity)
{
    quantity_ = quantity;
    // Mark_Nearest says nothing when the mark is unchanged, so the mark is dropped to have the
    // same point's text sent again in the new quantity.
    marked_.reset();
}

// A span set here ends fitting to all the data, and chosen values also end automatic values. With
// automatic values still on, the values passed in are replaced by those that fit the times.
void Plot_Widget::Set_Span(const Plot_Span& chosen, Values values)
{
    fitted_ = false;
    if (values == Values::Chosen && auto_values_) {
        auto_values_ = false;
        emit Auto_Values_Changed(false);
    }
    Plot_Span span = chosen;
    if (auto_values_)
        Fit_Values(span);
    // A view that shows the newest reading keeps showing the newest, even
    // once the file is emptied or replaced by another run.
    const auto last = Last_Time();
    // Ending exactly at the newest reading counts as following, which is how Show_Last and the End
    // key resume it. A span that ends earlier stays put as readings arrive.
    following_ = !last || span.t1 >= *last;
    Change_Span(span);
}

void Plot_Widget::Change_Span(const Plot_Span& span)
{
    span_ = span;
    update();
    Refresh_Mark();
    emit Span_Changed();
}

void Plot_Widget::Refresh_Mark()
{
    // The point once under the pointer may have moved away, changed or gone.
    marked_.reset();
    // During a drag no point is marked and the hover text is emptied. Otherwise the cleared mark
    // makes Mark_Nearest send the text anew even for the same point.
    if (hover_at_ && drag_ == Drag::None)
        Mark_Nearest(*hover_at_);
    else
        emit Hover_Text_Changed(QString());
}

// Call before the span changes, so that the entry is the view to return to. A repeat of the last
// entry is not stored. A new entry voids the forward list, and past 100 entries the oldest goes.
void Plot_Widget::Remember_Span()
{
    if (!back_.empty() && back_.back().t0 == span_.t0 && back_.back().t1 == span_.t1 && back_.back().v0 == span_.v0 &&
        back_.back().v1 == span_.v1)
        return;
    back_.push_back(span_);
    if (back_.size() > History_Length)
        back_.erase(back_.begin());
    forward_.clear();
}

void Plot_Widget::User_Fit_All()
{
    Remember_Span();
    Fit_All();
}

// One entry leaves a list and the current span joins the other, so their joint length stays the
// same and the limit kept by Remember_Span still holds. Remember_Span itself is not used, as it
// would clear the forward list.
void Plot_Widget::Step_Through_History(std::vector<Plot_Span>& from, std::vector<Plot_Span>& to)
{
    if (from.empty())
        return;
    to.push_back(span_);
    const Plot_Span span = from.back();
    from.pop_back();
    Set_Span(span);
}

void Plot_Widget::Zoom_Back()
{
    Step_Through_History(back_, forward_);
}

void Plot_Widget::Zoom_Forward()
{
    Step_Through_History(forward_, back_);
}

void Plot_Widget::Show_Last(std::int64_t width_ms)
{
    const auto last = Last_Time();
    if (!last)
        return;
    Remember_Span();
    Plot_Span span = span_;
    span.t0 = *last - width_ms;
    span.t1 = *last;
    Set_Span(span);
}

std::pair<std::int64_t, std::int64_t> Plot_Widget::Clock_Span() const
{
    const Clock_Steps steps = Steps_Of(traces_);
    return {steps.Clock_Of(span_.t0), steps.Clock_Of(span_.t1)};
}

std::optional<std::int64_t> Plot_Widget::Cursor_A() const
{
    return cursor_a_ ? std::optional(Steps_Of(traces_).Clock_Of(*cursor_a_)) : std::nullopt;
}

std::optional<std::int64_t> Plot_Widget::Cursor_B() const
{
    return cursor_b_ ? std::optional(Steps_Of(traces_).Clock_Of(*cursor_b_)) : std::nullopt;
}

std::optional<std::pair<double, double>> Plot_Widget::Pointer_Reading() const
{
    if (!hover_at_)
        return std::nullopt;
    const Plot_Layout layout = Layout();
    if (!layout.area.contains(*hover_at_))
        return std::nullopt;
    return std::make_pair(Steps_Of(traces_).Clock_Of(Time_At(layout, span_, hover_at_->x())),
                          Value_At(layout, span_, hover_at_->y()));
}

void Plot_Widget::Place_Cursor(std::optional<std::int64_t>& cursor)
{
    // At the pointer, or in the middle when the pointer is elsewhere.
    const double t = hover_at_ ? Time_At(Layout(), span_, hover_at_->x())
                               : (static_cast<double>(span_.t0) + static_cast<double>(span_.t1)) / 2;
    cursor = static_cast<std::int64_t>(std::llround(t));
    update();
    emit Cursors_Changed();
}

void Plot_Widget::Set_Auto_Values(bool on)
{
    if (on == auto_values_)
        return;
    auto_values_ = on;
    emit Auto_Values_Changed(on);
    if (on) {
        Plot_Span span = span_;
        Fit_Values(span);
        Change_Span(span);
    }
}

void Plot_Widget::Fit_Values(Plot_Span& span) const
{
    // Starting from reversed infinities, the first finite value becomes both ends, and lo > hi
    // afterwards means that none was found. Hidden traces do not count.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    const Clock_Steps steps = Steps_Of(traces_);
    for (const auto& trace : traces_) {
        if (!trace->Shown())
            continue;
        const Series::Column shown = trace->Points().Extremes(steps.Clock_Of(span.t0), steps.Clock_Of(span.t1));
        if (shown.any) {
            lo = std::min(lo, shown.min);
            hi = std::max(hi, shown.max);
        }
    }
    if (lo > hi)
        return;  // nothing finite in view: the values stay
    const Plot_Span fitted = Fitted_Span(span.t0, span.t1, lo, hi);
    span.v0 = fitted.v0;
    span.v1 = fitted.v1;
}

std::optional<std::int64_t> Plot_Widget::Last_Time() const
{
    std::optional<std::int64_t> last;
    for (const auto& trace : traces_)
        if (const auto t = trace->Last_Time())
            last = last ? std::max(*last, *t) : *t;
    if (last)
        last = Steps_Of(traces_).Elapsed_Of(*last);
    return last;
}

// Times cover every trace with readings, hidden or not, so hiding one does not move the time axis;
// values come from the shown ones. Set_Span is bypassed because it would clear fitted_.
void Plot_Widget::Fit_All()
{
    fitted_ = true;
    following_ = true;
    std::optional<std::int64_t> first;
    std::optional<std::int64_t> last;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const auto& trace : traces_) {
        const auto t0 = trace->First_Time();
        const auto t1 = trace->Last_Time();
        if (!t0)
            continue;
        first = first ? std::min(*first, *t0) : *t0;
        last = last ? std::max(*last, *t1) : *t1;
        const Series::Column whole = trace->Points().Extremes(*t0, *t1);
        if (whole.any && trace->Shown()) {
            lo = std::min(lo, whole.min);
            hi = std::max(hi, whole.max);
        }
    }
    // With no readings the span stays, but fitted_ is already set, so the first data to arrive is
    // fitted by Data_Changed.
    if (!first) {
        update();
        Refresh_Mark();
        emit Span_Changed();
        return;
    }
    if (lo > hi)
        lo = hi = 0;  // only non-finite values: any span will do
    const Clock_Steps steps = Steps_Of(traces_);
    span_ = Fitted_Span(steps.Elapsed_Of(*first), steps.Elapsed_Of(*last), lo, hi);
    update();
    Refresh_Mark();
    emit Span_Changed();
}

// last_before is the newest clock time before the change. A following view slides only if the
// newest time differs: a span of 0 to 60000 becomes 5000 to 65000 when a reading at 65000 arrives.
// Values are fitted after the slide, since they depend on the times in view.
void Plot_Widget::Data_Changed(std::optional<std::int64_t> last_before)
{
    if (fitted_) {
        Fit_All();
        return;
    }
    const auto last = Last_Time();
    if (last_before)
        last_before = Steps_Of(traces_).Elapsed_Of(*last_before);
    if (following_ && last && last != last_before)
        span_ = Ending_At(span_, *last);
    if (auto_values_)
        Fit_Values(span_);
    update();
    Refresh_Mark();
    emit Span_Changed();
}

void Plot_Widget::Clear_Mark()
{
    marked_.reset();
    emit Hover_Text_Changed(QString());
}

Plot_Layout Plot_Widget::Layout() const
{
    return Lay_Out_Plot(rect(), fontMetrics(), span_, quantity_, Last_Time().has_value(), Steps_Of(traces_));
}

// The layout is measured with the painter's own metrics, since its device may have another
// resolution than the screen. Mark and crosshair are left out; the cursors stay.
void Plot_Widget::Render_Onto(QPainter& painter, const QRect& whole) const
{
    painter.setFont(font());
    Draw_Plot(painter,
              Lay_Out_Plot(whole, painter.fontMetrics(), span_, quantity_, Last_Time().has_value(), Steps_Of(traces_)),
              span_, traces_, Plot_Overlay{std::nullopt, std::nullopt, cursor_a_, cursor_b_});
}

void Plot_Widget::paintEvent(QPaintEvent*)
{
    QElapsedTimer clock;
    clock.start();
    QPainter painter(this);
    Draw_Plot(painter, Layout(), span_, traces_, Plot_Overlay{marked_, hover_at_, cursor_a_, cursor_b_});
    painter.end();
    last_paint_ms_ = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    emit Painted();
}

void Plot_Widget::wheelEvent(QWheelEvent* event)
{
    // Qt reports 120 for one notch, and finer devices report parts of it. Two notches forward
    // scale by 0.8 * 0.8 = 0.64, one notch back by 1 / 0.8 = 1.25.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    const double factor = std::pow(Wheel_Step, notches);
    const Plot_Layout layout = Layout();
    const QPointF at = event->position();
    Plot_Span span = span_;
    const Qt::KeyboardModifiers keys = event->modifiers();
    // One turn of the wheel makes one history entry. The timer restarts at each notch, so a long
    // turn stays one entry while its notches are at most 800 ms apart.
    if (!last_wheel_.isValid() || last_wheel_.elapsed() > Wheel_Turn_Ms)
        Remember_Span();
    last_wheel_.start();
    // Plain: time; Ctrl: values; Shift: both.
    if (!(keys & Qt::ControlModifier))
        span = Zoom_Time(span, factor, Time_At(layout, span_, at.x()));
    const bool values = keys & (Qt::ControlModifier | Qt::ShiftModifier);
    if (values)
        span = Zoom_Values(span, factor, Value_At(layout, span_, at.y()));
    Set_Span(span, values ? Values::Chosen : Values::Kept);
    event->accept();
}

// The legend is laid out with the same calls and width as in Draw_Legend, so the rectangles match
// what is drawn; change both together. Entries are the first traces in order, so index i serves
// for both. Change_Span leaves fitted_ and following_ alone.
bool Plot_Widget::Toggle_Legend_Entry(QPoint at)
{
    const Plot_Layout layout = Layout();
    QStringList names;
    for (const auto& trace : traces_)
        names << trace->Name();
    const Legend_Row row = Lay_Out_Legend(names, layout.whole.right() - layout.area.left(), fontMetrics());
    const std::vector<QRect> entries = Legend_Entries(layout, row, fontMetrics());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].contains(at))
            continue;
        traces_[i]->Set_Shown(!traces_[i]->Shown());
        Plot_Span span = span_;
        if (auto_values_)
            Fit_Values(span);
        Change_Span(span);
        return true;
    }
    return false;
}

void Plot_Widget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && Toggle_Legend_Entry(event->position().toPoint()))
        return;
    drag_from_ = event->position().toPoint();
    span_at_press_ = span_;
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        Remember_Span();
    const bool rectangle = event->button() == Qt::RightButton ||
        (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier));
    if (rectangle) {
        drag_ = Drag::Rectangle;
        if (!band_)
            band_ = new QRubberBand(QRubberBand::Rectangle, this);
        band_->setGeometry(QRect(drag_from_, QSize()));
        band_->show();
    } else if (event->button() == Qt::LeftButton) {
        drag_ = Drag::Pan;
        setCursor(Qt::ClosedHandCursor);
    }
}

void Plot_Widget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (drag_ == Drag::Pan) {
        const QRect area = Layout().area;
        // Both fractions count from the press and apply to the span at the press, so rounding does
        // not add up over many moves. Dragging 50 pixels right in an area 500 wide gives dx = 0.1,
        // and Pan by -0.1 brings earlier times in, so the trace follows the pointer.
        const double dx = static_cast<double>(at.x() - drag_from_.x()) / area.width();
        const double dy = static_cast<double>(at.y() - drag_from_.y()) / std::max(area.height() - 1, 1);
        // Fitted to the span, the values follow the data: a drag moves in time only.
        Set_Span(Pan(span_at_press_, -dx, auto_values_ ? 0 : dy));
    } else if (drag_ == Drag::Rectangle) {
        band_->setGeometry(QRect(drag_from_, at).normalized());
    } else {
        hover_at_ = at;
        Mark_Nearest(at);
        update();  // the crosshair moves with the pointer
        emit Pointer_Changed();
    }
}

void Plot_Widget::mouseReleaseEvent(QMouseEvent* event)
{
    if (drag_ == Drag::Rectangle) {
        band_->hide();
        const QRect chosen = QRect(drag_from_, event->position().toPoint()).normalized();
        // A click without a drag is no rectangle.
        if (chosen.width() > 4 && chosen.height() > 4) {
            const Plot_Layout layout = Layout();
            Plot_Span span;
            // Rounded outwards so that the chosen columns stay whole in view, with right() + 1
            // because right() is the last column inside. At 2.5 ms a pixel from t0 = 0, columns 1
            // to 10 of the area give floor(2.5) = 2 and ceil(27.5) = 28.
            span.t0 = static_cast<std::int64_t>(std::floor(Time_At(layout, span_, chosen.left())));
            span.t1 = std::max(static_cast<std::int64_t>(std::ceil(Time_At(layout, span_, chosen.right() + 1))),
                               span.t0 + Min_Time_Span_Ms);
            span.v0 = Value_At(layout, span_, chosen.bottom());
            span.v1 = Value_At(layout, span_, chosen.top());
            Set_Span(span, Values::Chosen);
        }
    }
    drag_ = Drag::None;
    unsetCursor();
}

void Plot_Widget::mouseDoubleClickEvent(QMouseEvent*)
{
    User_Fit_All();
}

void Plot_Widget::keyPressEvent(QKeyEvent* event)
{
    const double centre_t = (static_cast<double>(span_.t0) + static_cast<double>(span_.t1)) / 2;
    const double centre_v = (span_.v0 + span_.v1) / 2;
    //  is itself a shifted key on many keyboards: Shift picks the values
    // only on the arrows.
    const bool values = event->modifiers() & Qt::ShiftModifier;
    static constexpr int Span_Keys[] = {Qt::Key_Plus,  Qt::Key_Equal, Qt::Key_Minus, Qt::Key_Underscore, Qt::Key_Left,
                                        Qt::Key_Right, Qt::Key_Up,    Qt::Key_Down,  Qt::Key_Home,       Qt::Key_End};
    if (std::find(std::begin(Span_Keys), std::end(Span_Keys), event->key()) != std::end(Span_Keys))
        Remember_Span();
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        Set_Span(Zoom_Time(span_, Key_Zoom, centre_t));
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        Set_Span(Zoom_Time(span_, 1 / Key_Zoom, centre_t));
        break;
    case Qt::Key_Left:
        Set_Span(Pan(span_, -Key_Pan, 0));
        break;
    case Qt::Key_Right:
        Set_Span(Pan(span_, Key_Pan, 0));
        break;
    case Qt::Key_Up:
        Set_Span(values ? Zoom_Values(span_, Key_Zoom, centre_v) : Pan(span_, 0, Key_Pan), Values::Chosen);
        break;
    case Qt::Key_Down:
        Set_Span(values ? Zoom_Values(span_, 1 / Key_Zoom, centre_v) : Pan(span_, 0, -Key_Pan), Values::Chosen);
        break;
    case Qt::Key_A:
    case Qt::Key_B:
        Place_Cursor(event->key() == Qt::Key_A ? cursor_a_ : cursor_b_);
        break;
    case Qt::Key_Escape:
        cursor_a_.reset();
        cursor_b_.reset();
        update();
        emit Cursors_Changed();
        break;
    case Qt::Key_Home:
        if (!traces_.empty()) {
            std::optional<std::int64_t> first;
            for (const auto& trace : traces_)
                if (const auto t = trace->First_Time())
                    first = first ? std::min(*first, *t) : *t;
            // Ending_At places the end, so the width is added to bring the start to the first
            // reading: with the first at 5000 and a width of 2000, the span ends at 7000.
            if (first)
                Set_Span(Ending_At(span_, Steps_Of(traces_).Elapsed_Of(*first) + (span_.t1 - span_.t0)));
        }
        break;
    case Qt::Key_End:
        if (const auto last = Last_Time())
            Set_Span(Ending_At(span_, *last));
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void Plot_Widget::leaveEvent(QEvent*)
{
    hover_at_.reset();
    update();
    emit Pointer_Changed();
    if (drag_ == Drag::None && marked_) {
        marked_.reset();
        update();
        emit Hover_Text_Changed(QString());
    }
}

// Takes from each run of each shown trace the point nearest in time, then the one of these nearest
// on the screen. No distance is too far. On a tie the earlier trace or run wins, as the comparison
// is strict.
void Plot_Widget::Mark_Nearest(QPoint at)
{
    const Plot_Layout layout = Layout();
    std::optional<Marked_Point> nearest;
    double best = std::numeric_limits<double>::infinity();
    const double t = Time_At(layout, span_, at.x());
    // Held to 1e17 because llround has no defined result outside 64 bits; the bound also leaves
    // room for the hours added by Clock_Of.
    const auto time_ms = static_cast<std::int64_t>(std::llround(std::clamp(t, -1e17, 1e17)));
    const Clock_Steps steps = Steps_Of(traces_);
    for (std::size_t n = 0; n < traces_.size(); ++n) {
        if (!traces_[n]->Shown())
            continue;
        const Series& points = traces_[n]->Points();
        for (std::size_t run = 0; run < points.Runs(); ++run) {
            const std::size_t i = points.Nearest(points.Run_At(run), steps.Clock_Of(time_ms));
            if (i >= points.Size())
                continue;
            const double dx = X_Of(layout, span_, static_cast<double>(steps.Elapsed_Of(points.Time(i)))) - at.x();
            const double value = points.Value(i);
            // A non-finite value has no row, so its time alone decides. It can be marked and
            // described, though Draw_Marked draws no circle around it.
            const double dy = std::isfinite(value) ? Y_Of(layout, span_, value) - at.y() : 0;
            const double distance = dx * dx + dy * dy;
            if (distance < best) {
                best = distance;
                nearest = Marked_Point{n, i};
            }
        }
    }
    // Spares a repaint and a signal at each pixel moved near the same point.
    if (nearest && marked_ && nearest->trace == marked_->trace && nearest->index == marked_->index)
        return;
    marked_ = nearest;
    update();
    if (!nearest) {
        emit Hover_Text_Changed(QString());
        return;
    }
    const Trace& trace = *traces_[nearest->trace];
    const Series& points = trace.Points();
    const std::size_t i = nearest->index;
    emit Hover_Text_Changed(
        trace.Name() + QStringLiteral(": ") +
        QString::fromStdString(Point_Text(points.Time(i), points.Value(i), quantity_, points.Volts_Decimals(i),
                                          points.Count(i), points.Range(i))));
}
