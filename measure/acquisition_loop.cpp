// Connect_ButtonClick: opens the meter port and runs the endless pass.
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <sys/prctl.h>

#include "app/byte_text.h"
#include "app/error_guard.h"
#include "app/main_form.h"
#include "measure/core/device_openers.h"
#include "remote/core/reading_publisher.h"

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

    // Only an error escaping a step ends this; the process may also end
    // from a handler run nested in the event processing.
    for (;;) {
        QThread::msleep(10);
        Data_Saved_Label->Set_Lit(false);
        Read_Meter_Data(Connect_Button);
        Update_Readouts();
        QCoreApplication::processEvents();
        Output_Record = Build_Output_Record();
        Emit_Output_Record(Output_Record);
    }
}
