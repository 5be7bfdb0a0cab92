// Connect_ButtonClick: opens the meter port and runs the endless pass.
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <sys/prctl.h>

#include "app/byte_text.h"
#include "app/error_guard.h"
#include "app/lamp.h"
#include "app/main_form.h"
#include "measure/core/reading_board.h"

void TMain_Form::Connect_ButtonClick()
{
    Meter_Serial.Device = Text_Bytes(Serial_Port_Edit->text());
    Data_File_Sink.Reset();
    try {
        Meter_Serial.Open();
    } catch (...) {
        Show_Error_Message("Error! Serial port is unavailable or not present. Verify port naming.");
        return;
    }
    if (Remote_Readings)
        Remote_Readings->Set_Live(true);
    for (QLabel* label : {Calc_Value_Label, Raw_Rx_Data_Label, dBV_Value_Label, dBm_Value_Label, dBr_Value_Label})
        Set_Font_Colour(label, Lamp_Lit);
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
        Set_Font_Colour(Data_Saved_Label, Lamp_Dim);
        Read_Meter_Data(Connect_Button);
        Update_Readouts();
        QCoreApplication::processEvents();
        Output_Record = Build_Output_Record();
        Emit_Output_Record(Output_Record);
    }
}
