// The main window's side of data output: opening the output settings window,
// building each pass's record from what the readouts show, and the sinks.
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "app/byte_text.h"
#include "app/error_guard.h"
#include "app/main_form.h"
#include "app/windows.h"
#include "measure/core/device_identity.h"
#include "output/clipboard_sink.h"
#include "output/core/data_line.h"
#include "output/core/transfer_sink.h"
#include "output/save_data_form.h"

namespace {

// The process has one clipboard and one main window handing records to it.
Clipboard_Sink& Clipboard_Data_Sink()
{
    static Clipboard_Sink sink;
    return sink;
}

}  // namespace

void TMain_Form::Save_Data_ButtonClick()
{
    setEnabled(false);
    Save_Data_Form->Show_Placed();
}

std::string TMain_Form::Build_Output_Record(std::int32_t adc_value, std::int32_t range_value)
{
    const Readout_Texts captions{Calc_Value_Label->text().toStdString(), dBV_Value_Label->text().toStdString(),
                                 dBm_Value_Label->text().toStdString(), dBr_Value_Label->text().toStdString()};
    return ::Build_Output_Record(captions, adc_value, range_value, System_Clock().Now());
}

void TMain_Form::Emit_Output_Record(const std::string& record)
{
    // Each gate reads the output window's controls as they stand now: a
    // change made while that window is open counts from this pass on.
    const TSave_Data_Form& output = *Save_Data_Form;

    if (output.Save_Data_CheckBox->isChecked() && Output_Enabled &&
        Data_File_Sink.Save_Due(output.Saving_Time_SpinEdit->value())) {
        const bool saved = Data_File_Sink.Save(Data_File_Name, record, [this] {
            Data_Saved_Label->Set_Lit(true);
            QCoreApplication::processEvents();
        });
        if (!saved) {
            Show_Error_Message("Error! Cannot save data to file. Check disk access...");
            Data_File_Sink.Restart_Interval();
        }
    }

    Save_Data_Form->Keep_Transfer_Port_Open();
    Offer_To_Transfer_Port(output.Send_Data_CheckBox->isChecked(), Output_Enabled, Save_Data_Form->Data_Transfer_Serial,
                           record);

    if (output.Send_Data_to_Clipboard_CheckBox->isChecked() && Output_Enabled)
        Clipboard_Data_Sink().Offer(QString::fromStdString(record + "\r\n"));
}

std::string TMain_Form::Transfer_Port_Setting() const
{
    return Save_Data_Form ? Text_Bytes(Save_Data_Form->Data_Transfer_Serial_Port_Edit->text()) : Transfer_Port;
}

void TMain_Form::Close_Transfer_Port()
{
    if (Save_Data_Form && Save_Data_Form->Data_Transfer_Serial.Active())
        Save_Data_Form->Data_Transfer_Serial.Close();
}

bool TMain_Form::Transfer_Port_Holds(const std::string& path) const
{
    return Save_Data_Form && Same_Device(path, Save_Data_Form->Data_Transfer_Serial.Handle());
}

void Create_Save_Data_Form()
{
    Create_Window(Save_Data_Form);
}
