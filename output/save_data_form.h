#pragma once

#include "app/dialog_form.h"
#include "measure/core/serial_port.h"

#include <chrono>

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TBevel;

// The output settings window: which sinks get the record, the data file, the
// interval and the transfer port. The sinks read its controls on every pass.
class TSave_Data_Form : public TDialog_Form {
public:
    TSave_Data_Form();

    TBevel* Bevel1 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* File_Select_Button = nullptr;
    QLineEdit* FileName_Edit = nullptr;
    QLabel* Label1 = nullptr;
    // Holds a TInterval_Box limited to 1 to 86400 seconds.
    QSpinBox* Saving_Time_SpinEdit = nullptr;
    QCheckBox* Save_Data_CheckBox = nullptr;
    TBevel* Bevel2 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Data_Transfer_Serial_Port_Edit = nullptr;
    QCheckBox* Send_Data_CheckBox = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    TBevel* Bevel3 = nullptr;
    QLabel* Label7 = nullptr;
    QCheckBox* Send_Data_to_Clipboard_CheckBox = nullptr;
    QPushButton* Accept_Button = nullptr;
    QFileDialog* OpenDialog = nullptr;
    TSerial_Port Data_Transfer_Serial;

    void FormCreate();
    void FormActivate() override;
    void FormClose() override;
    void File_Select_ButtonClick();
    void Send_Data_CheckBoxChange();
    void Accept_ButtonClick();
    // While the transfer box is ticked: a port whose peer went away (the
    // other end closed, the adapter pulled) is opened again once a second,
    // as the meter's port is, so the peer that comes back is answered.
    void Keep_Transfer_Port_Open();

protected:
    QPoint Shown_Corner() const override;

private:
    // The transfer port can be opened on this path as the tick opens it.
    bool Usable_Transfer_Port() const;
    void Build_Layout();
    void Show_File_Name();
    void Connect_Handlers();

    std::chrono::steady_clock::time_point last_transfer_reopen_{};
};
