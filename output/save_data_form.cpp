#include "output/save_data_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <unistd.h>

#include "app/byte_text.h"
#include "app/design_scale.h"
#include "app/enter_presses_button.h"
#include "app/error_guard.h"
#include "app/line_break_refusal.h"
#include "app/main_form.h"
#include "app/make_button.h"
#include "app/make_label.h"
#include "app/shapes.h"
#include "app/windows.h"
#include "measure/core/device_identity.h"
#include "output/chosen_path.h"
#include "output/core/file_name_part.h"
#include "output/interval_box.h"

namespace {

constexpr int Label_Height = 10;
constexpr int Title_Height = 12;

QCheckBox* Make_Check_Box(QWidget* parent, const QString& text, int left, int top, int width, int height,
                          const QFont& font)
{
    auto* box = new QCheckBox(text, parent);
    box->setFont(font);
    Place(box, left, top, width, height);
    return box;
}

TBevel* Make_Bevel(QWidget* parent, int left, int top, int width, int height)
{
    auto* bevel = new TBevel(parent);
    Place(bevel, left, top, width, height);
    return bevel;
}

// Accepting and closing end the dialog alike: from now on the sinks follow
// the check boxes, and a minimised window of the application comes back.
void End_Dialog(TSave_Data_Form& form)
{
    Main_Form->Output_Enabled = true;
    form.hide();
    Main_Form->setEnabled(true);
    Restore_Minimised_Windows();
}

}  // namespace

TSave_Data_Form::TSave_Data_Form()
    : TDialog_Form(Qt::Window, QStringLiteral("Save_Data_Form"), QStringLiteral("Save_Data"))
{
    Build_Layout();
    Connect_Handlers();
    Press_Buttons_On_Enter(*this);
}

void TSave_Data_Form::Build_Layout()
{
    resize(Scaled(403), Scaled(425));
    move(806, 495);

    const QFont text_font = Design_Font(QStringLiteral("Sans"), Label_Height);
    const QFont title_font = Design_Font(QStringLiteral("Sans"), Title_Height, true);

    Bevel1 = Make_Bevel(this, 13, 18, 371, 134);
    Label3 = Make_Label(this, QStringLiteral("Data Saving to File"), 136, 24, 129, 15, Qt::AlignLeft | Qt::AlignVCenter,
                        Label_Size::Fit_Text, &title_font);
    File_Select_Button = Make_Button(this, QStringLiteral("Select File..."), 58, 52, 96, 32);
    FileName_Edit = new QLineEdit(QStringLiteral("File Name"), this);
    Place(FileName_Edit, 158, 52, 192, 36);
    FileName_Edit->setEnabled(false);
    FileName_Edit->setReadOnly(true);
    FileName_Edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    Label1 = Make_Label(this, QStringLiteral("Saving Interval (Secs)"), 51, 92, 108, 13,
                        Qt::AlignLeft | Qt::AlignVCenter, Label_Size::Fit_Text, &text_font);
    Saving_Time_SpinEdit = new TInterval_Box(this);
    Saving_Time_SpinEdit->setRange(1, 86400);
    Saving_Time_SpinEdit->setSingleStep(1);
    Saving_Time_SpinEdit->setValue(1);
    Place(Saving_Time_SpinEdit, 65, 108, 79, 36);
    Save_Data_CheckBox =
        Make_Check_Box(this, QStringLiteral("Enable Data Saving to File"), 172, 113, 155, 23, text_font);

    Bevel2 = Make_Bevel(this, 13, 158, 370, 130);
    Label2 = Make_Label(this, QStringLiteral("Data Transfer to Serial Port"), 106, 164, 186, 15,
                        Qt::AlignLeft | Qt::AlignVCenter, Label_Size::Fit_Text, &title_font);
    Label6 = Make_Label(this, QStringLiteral("Enter Serial Port"), 54, 192, 80, 13, Qt::AlignLeft | Qt::AlignVCenter,
                        Label_Size::Fit_Text, &text_font);
    Data_Transfer_Serial_Port_Edit = new QLineEdit(QStringLiteral("/home/user/dev/ttyS99"), this);
    Place(Data_Transfer_Serial_Port_Edit, 32, 211, 129, 36);
    Refuse_Line_Breaks(*Data_Transfer_Serial_Port_Edit);
    Send_Data_CheckBox =
        Make_Check_Box(this, QStringLiteral("Enable Data Transfer to Serial Port"), 172, 215, 196, 23, text_font);
    Label4 = Make_Label(this, QStringLiteral("Send \" T \" to trigger one reading transfer"), 72, 250, 201, 13,
                        Qt::AlignLeft | Qt::AlignVCenter, Label_Size::Fit_Text, &text_font);
    Label5 = Make_Label(this, QStringLiteral("Port Parameters: 9600 bps, 8 bits, 1 stop bit, no parity"), 72, 263, 265,
                        13, Qt::AlignLeft | Qt::AlignVCenter, Label_Size::Fit_Text, &text_font);

    Bevel3 = Make_Bevel(this, 13, 294, 370, 66);
    Label7 = Make_Label(this, QStringLiteral("Data Transfer to Clipboard"), 106, 299, 180, 15,
                        Qt::AlignLeft | Qt::AlignVCenter, Label_Size::Fit_Text, &title_font);
    Send_Data_to_Clipboard_CheckBox =
        Make_Check_Box(this, QStringLiteral("Enable Data Transfer to the Clipboard"), 84, 327, 211, 23, text_font);
    Accept_Button = Make_Button(this, QStringLiteral("Accept"), 144, 384, 94, 33);

    // A screen reader's user hears each box by the caption beside it.
    Saving_Time_SpinEdit->setAccessibleName(Label1->text());
    Data_Transfer_Serial_Port_Edit->setAccessibleName(Label6->text());
    FileName_Edit->setAccessibleName(QStringLiteral("Data File"));
    Label1->setBuddy(Saving_Time_SpinEdit);
    Label6->setBuddy(Data_Transfer_Serial_Port_Edit);
    // Tab follows the reading order: down the window, left to right.
    setTabOrder(File_Select_Button, FileName_Edit);
    setTabOrder(FileName_Edit, Saving_Time_SpinEdit);
    setTabOrder(Saving_Time_SpinEdit, Save_Data_CheckBox);
    setTabOrder(Save_Data_CheckBox, Data_Transfer_Serial_Port_Edit);
    setTabOrder(Data_Transfer_Serial_Port_Edit, Send_Data_CheckBox);
    setTabOrder(Send_Data_CheckBox, Send_Data_to_Clipboard_CheckBox);
    setTabOrder(Send_Data_to_Clipboard_CheckBox, Accept_Button);

    // Qt's own dialog rather than the desktop's: it behaves the same on every
    // desktop and keeps the last choice between runs of the dialog.
    OpenDialog =
        new QFileDialog(this, QStringLiteral("Select Data File"), QDir::currentPath(), QStringLiteral("*.txt"));
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setFileMode(QFileDialog::AnyFile);
    OpenDialog->selectFile(QStringLiteral("Results.txt"));

    Data_Transfer_Serial.Use_8N1(9600);
}

void TSave_Data_Form::Connect_Handlers()
{
    Connect_Guarded(File_Select_Button, &QPushButton::clicked, this, [this] { File_Select_ButtonClick(); });
    Connect_Guarded(Accept_Button, &QPushButton::clicked, this, [this] { Accept_ButtonClick(); });
    // One handler for both boxes; it looks at the transfer box only, so a
    // change of the clipboard box leaves the port as it is. It follows
    // toggled, not stateChanged: a check box unticked by the program while
    // its own click is still being handled (the failed opening below) says
    // nothing through stateChanged, and from then on takes the next tick by
    // the user for no change at all.
    Connect_Guarded(Send_Data_CheckBox, &QCheckBox::toggled, this, [this] { Send_Data_CheckBoxChange(); });
    Connect_Guarded(Send_Data_to_Clipboard_CheckBox, &QCheckBox::toggled, this, [this] { Send_Data_CheckBoxChange(); });
}

void TSave_Data_Form::FormCreate()
{
    Show_File_Name();
    Data_Transfer_Serial_Port_Edit->setText(Bytes_Text(Main_Form->Transfer_Port, Invalid_Byte::As_Escape));
}

void TSave_Data_Form::Show_File_Name()
{
    FileName_Edit->setText(Bytes_Text(File_Name_Part(Main_Form->Data_File_Name), Invalid_Byte::As_Latin1));
}

QPoint TSave_Data_Form::Shown_Corner() const
{
    // The offsets are in screen pixels as they stand, not design values.
    return {Main_Form->x() + 50, Main_Form->y() + 300};
}

void TSave_Data_Form::FormActivate() {}

void TSave_Data_Form::File_Select_ButtonClick()
{
    if (OpenDialog->exec() != QDialog::Accepted)
        return;
    const QStringList chosen = OpenDialog->selectedFiles();
    if (chosen.isEmpty())
        return;
    Main_Form->Data_File_Name = Chosen_Path_Bytes(chosen.first());
    Show_File_Name();
}

void TSave_Data_Form::Send_Data_CheckBoxChange()
{
    if (!Send_Data_CheckBox->isChecked()) {
        Data_Transfer_Serial.Close();
        Data_Transfer_Serial_Port_Edit->setEnabled(true);
        return;
    }
    bool opened = true;
    try {
        Data_Transfer_Serial.Device = Text_Bytes(Data_Transfer_Serial_Port_Edit->text());
        // The path cannot change under an open port.
        Data_Transfer_Serial_Port_Edit->setEnabled(false);
        // The meter's own line is never opened a second time: that would
        // set it to the transfer port's speed and split its bytes.
        if (Same_Device(Data_Transfer_Serial.Device, Main_Form->Meter_Serial.Handle()))
            opened = false;
        else
            Data_Transfer_Serial.Open();
        if (opened && !Usable_Transfer_Port()) {
            Data_Transfer_Serial.Close();
            opened = false;
        }
    } catch (...) {
        opened = false;
    }
    if (opened)
        return;
    Show_Error_Message("Error! Data Transfer Serial port is unavailable or not present. Verify port naming.");
    // Unchecking runs this handler again, nested, through the closing branch.
    Send_Data_CheckBox->setChecked(false);
    Data_Transfer_Serial_Port_Edit->setEnabled(true);
}

bool TSave_Data_Form::Usable_Transfer_Port() const
{
    // A file or a device that is no terminal would swallow the records and
    // send no requests.
    return isatty(Data_Transfer_Serial.Handle()) != 0;
}

void TSave_Data_Form::Keep_Transfer_Port_Open()
{
    if (!Send_Data_CheckBox->isChecked())
        return;
    if (Data_Transfer_Serial.Active() && !Data_Transfer_Serial.Hung_Up())
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_transfer_reopen_ < std::chrono::seconds(1))
        return;
    last_transfer_reopen_ = now;
    // The same path as the tick opened; quietly, since no one asked.
    Data_Transfer_Serial.Close();
    if (Same_Device(Data_Transfer_Serial.Device, Main_Form->Meter_Serial.Handle()))
        return;
    try {
        Data_Transfer_Serial.Open();
    } catch (const Serial_Error&) {
        return;
    }
    if (!Usable_Transfer_Port())
        Data_Transfer_Serial.Close();
}

void TSave_Data_Form::Accept_ButtonClick()
{
    End_Dialog(*this);
}

void TSave_Data_Form::FormClose()
{
    End_Dialog(*this);
}
