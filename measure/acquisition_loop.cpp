// Connect_ButtonClick: opens the meter port and runs the endless pass.
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <memory>
#include <sys/prctl.h>

#include "app/byte_text.h"
#include "app/error_guard.h"
#include "app/main_form.h"
#include "measure/core/device_openers.h"
#include "remote/core/reading_publisher.h"

namespace {

constexpr int Watch_Check_Ms = 250;

}  // namespace

void TMain_Form::Connect_ButtonClick()
{
    Meter_Serial.Device = Text_Bytes(Serial_Port_Edit->text());
    Data_File_Sink.Reset();
    // Looked at before opening, which flushes what the other reader has not
    // read yet; as root, the exclusive claim would not keep this copy out.
    if (!Other_Openers(Map_Device_Name(Meter_Serial.Device)).empty()) {
        Show_Error_Message("Error! The meter's serial port is already open in another program.");
        return;
    }
    try {
        // The transfer port's own line is never taken as the meter's.
        if (Transfer_Port_Holds(Meter_Serial.Device))
            throw Serial_Error("the transfer port's device");
        Meter_Serial.Open();
        meter_start_.Restart();
    } catch (...) {
        Show_Error_Message("Error! Serial port is unavailable or not present. Verify port naming.");
        return;
    }
    if (Publisher) {
        Publisher->Set_Device(Map_Device_Name(Meter_Serial.Device));
        Publisher->Set_Live(true);
    }
    for (TReadout* readout : Readout_Labels())
        readout->Set_Lit(true);
    Calibrate_Button->setEnabled(true);
    Serial_Port_Edit->setEnabled(false);
    Connect_Button->setEnabled(false);

    // The 10-ms sleep paces the passes: the kernel's default timer slack
    // would add up to 50 µs more to each.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    last_watched_ = std::chrono::steady_clock::now();
    if (!watch_timer_) {
        watch_timer_ = new QTimer(this);
        connect(watch_timer_, &QTimer::timeout, this, [this] { Check_Port_Watched(); });
    }
    watch_timer_->start(Watch_Check_Ms);
    // A loop that stopped at an error leaves the readouts as they were.
    const std::unique_ptr<QTimer, void (*)(QTimer*)> stop_watching(watch_timer_, [](QTimer* timer) { timer->stop(); });

    // Only an error escaping a step ends this; the process may also end
    // from a handler run nested in the event processing.
    for (;;) {
        QThread::msleep(10);
        Data_Saved_Label->Set_Lit(false);
        Read_Meter_Data(Connect_Button);
        const auto read_at = std::chrono::steady_clock::now();
        const std::int32_t adc_value = ADC_Value;
        const std::int32_t range_value = Range_Value;
        Update_Readouts();
        QCoreApplication::processEvents();
        // Held up here (a dialog opened, the process stopped): the reading
        // is no longer one of now, and the sinks would stamp it now.
        if (std::chrono::steady_clock::now() - read_at > Unwatched_For)
            continue;
        Output_Record = Build_Output_Record(adc_value, range_value);
        Emit_Output_Record(Output_Record);
    }
}
