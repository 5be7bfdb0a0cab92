// The meter link: reading one chunk and taking the count and range out of it.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>

#include "app/display_text.h"
#include "app/main_form.h"
#include "measure/core/meter_record.h"

namespace {

// While the meter is silent the wait wakes this often to keep the windows
// live; while its device is gone, this often to look for it again.
constexpr int Silent_Wake_Ms = 250;
constexpr int Gone_Wake_Ms = 200;
constexpr auto Reopen_Every = std::chrono::seconds(1);
// At first the wait watches the meter alone, as if nothing else ran: while
// records come the window changes only at the pass's own event processing,
// so a DATA SAVED lamp lit by one pass shows until the next record. Past
// this, a silent meter no longer holds the windows up.
constexpr auto Meter_Only_For = std::chrono::milliseconds(150);

}  // namespace

void TMain_Form::Read_Meter_Data(QObject*)
{
    Rx_Data = std::string(Newest_Whole_Record(Wait_For_Chunk()));
    Raw_Rx_Data_Label->setText(QStringLiteral("ADC,RANGE: ") + Display_Text(Rx_Data));
    try {
        Parse_Meter_Chunk(Rx_Data, ADC_Value, Range_Value);
    } catch (...) {
        if (Publisher)
            Publisher->Count_Not_Understood();
        throw;
    }
    Data_Received_Label->Set_Lit(!Data_Received_Label->Is_Lit());
}

// Returns the next non-empty chunk. The windows stay live meanwhile, so a
// capture button may call Read_Meter_Data nested in here: it takes the next
// chunk itself and this wait goes on for the one after it.
std::string TMain_Form::Wait_For_Chunk()
{
    using std::chrono::steady_clock;
    const auto started = steady_clock::now();
    auto last_reopen = started;
    for (;;) {
        bool gone = !Meter_Serial.Active();
        if (!gone) {
            if (steady_clock::now() - last_watched_ > Unwatched_For)
                Drop_Stale_Input();
            const auto waited = steady_clock::now() - started;
            const auto meter_only = waited < Meter_Only_For
                ? std::chrono::duration_cast<std::chrono::milliseconds>(Meter_Only_For - waited).count()
                : 0;
            const auto look_began = steady_clock::now();
            const Line_State state = Meter_Serial.Wait_For_Data(static_cast<int>(meter_only));
            const auto look_ended = steady_clock::now();
            // Stopped inside the wait: the bytes it found came meanwhile.
            if (look_ended - look_began > std::chrono::milliseconds(meter_only) + Unwatched_For) {
                Drop_Stale_Input();
                continue;
            }
            last_watched_ = look_ended;
            if (state == Line_State::Data) {
                std::string chunk(meter_start_.Take(Meter_Serial.Read_Data()));
                if (!chunk.empty()) {
                    unwatched_ = false;
                    Show_Meter_Present(true);
                    return chunk;
                }
                continue;
            }
            gone = state != Line_State::Quiet;
        }
        if (gone)
            Show_Meter_Present(false);
        if (gone && steady_clock::now() - last_reopen >= Reopen_Every) {
            // The adapter was pulled or the line hung up: when the same device
            // path comes back, reopen it with the same settings.
            last_reopen = steady_clock::now();
            if (Meter_Serial.Reopen())
                meter_start_.Restart();
            continue;
        }
        Wait_For_Meter_Or_Events(gone);
        if (Meter_Serial.Active() && steady_clock::now() - last_watched_ <= Unwatched_For)
            last_watched_ = steady_clock::now();
    }
}

void TMain_Form::Drop_Stale_Input()
{
    Meter_Serial.Discard_Input();
    meter_start_.Restart();
    last_watched_ = std::chrono::steady_clock::now();
}

void TMain_Form::Check_Port_Watched()
{
    if (unwatched_ || std::chrono::steady_clock::now() - last_watched_ <= Unwatched_For)
        return;
    unwatched_ = true;
    Light_Readouts();
}

// The readouts dim while the meter's device is gone, so that the last
// values are not taken for the meter's; its next record lights them again.
void TMain_Form::Show_Meter_Present(bool present)
{
    if (meter_gone_ == !present) {
        Light_Readouts();
        return;
    }
    meter_gone_ = !present;
    Light_Readouts();
    if (Publisher)
        Publisher->Set_Live(present);
}

void TMain_Form::Light_Readouts()
{
    const bool dimmed = meter_gone_ || unwatched_;
    if (readouts_dimmed_ == dimmed)
        return;
    readouts_dimmed_ = dimmed;
    for (TReadout* readout : Readout_Labels())
        readout->Set_Lit(!dimmed);
}

// Sleeps in Qt's event dispatcher until a window event, the meter's data or a
// short timer wakes it, so a silent meter costs next to no processor time.
void TMain_Form::Wait_For_Meter_Or_Events(bool meter_gone)
{
    if (!wait_timer_) {
        wait_timer_ = new QTimer(this);
        wait_timer_->setSingleShot(true);
        connect(wait_timer_, &QTimer::timeout, this, [] {});
    }
    if (!meter_gone && Meter_Serial.Active()) {
        if (!meter_notifier_ || meter_notifier_->socket() != Meter_Serial.Handle()) {
            delete meter_notifier_;
            meter_notifier_ = new QSocketNotifier(Meter_Serial.Handle(), QSocketNotifier::Read, this);
            // One wake per arm: a notifier left armed would fire again and
            // again inside any modal box while bytes wait unread.
            connect(meter_notifier_, &QSocketNotifier::activated, this, [this] { meter_notifier_->setEnabled(false); });
        }
        meter_notifier_->setEnabled(true);
    }
    wait_timer_->start(meter_gone ? Gone_Wake_Ms : Silent_Wake_Ms);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (meter_notifier_)
        meter_notifier_->setEnabled(false);
}
