#include "app/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "app/close_under_modal_box.h"
#include "app/design_scale.h"
#include "app/enter_presses_button.h"
#include "app/error_guard.h"
#include "app/lamp.h"
#include "app/lamp_label.h"
#include "app/line_break_refusal.h"
#include "app/make_button.h"
#include "app/make_label.h"
#include "app/process_end.h"
#include "app/readout_accessible.h"
#include "app/shapes.h"
#include "app/splash_form.h"
#include "app/windows.h"
#include "measure/core/readouts.h"

namespace {

// A readout centred in its design rectangle, covering only what of it lies
// inside its bezel.
TReadout* Make_Readout(QWidget* parent, const QWidget* bezel, const QString& text, int left, int top, int width,
                       int height, int character_height)
{
    // The text is centred in the whole design rectangle even where the bezel cuts the widget
    // short. The dBm box runs from 179 to 403 in design units over a bezel from 186 to 394, so
    // both sides are clipped while the text stays centred on 291.
    auto* readout = new TReadout(parent, text, TReadout::Alignment::Centre, Bezel_Colour);
    QFont font = Design_Font(QStringLiteral("Noto Sans Mono"), character_height);
    font.setStyleStrategy(QFont::PreferAntialias);
    readout->setFont(font);
    readout->Place(Scaled_Rect(left, top, width, height), Inside_Of(bezel));
    return readout;
}

TLamp_Label* Make_Lamp(QWidget* parent, const QString& text, int left, int top, int width, int height)
{
    // The text is set once the lamp is whole: a screen reader that asks for
    // the label's interface while it is being built would get a plain label's.
    auto* lamp = new TLamp_Label(parent);
    lamp->setText(text);
    lamp->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    Place(lamp, left, top, width, height);
    return lamp;
}

}  // namespace

TMain_Form::TMain_Form()
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Main_Form"));
    setWindowTitle(QStringLiteral("Oscarel"));
    Build_Layout();
    Connect_Handlers();
    Press_Buttons_On_Enter(*this);
    Close_Even_Under_Modal_Boxes(*this, [this] { Close_Window(); });
}

void TMain_Form::Build_Layout()
{
    // Before the first lamp: a screen reader asks for a label's interface as
    // soon as its text is set.
    Make_Readouts_Accessible();
    setFixedSize(Scaled(491), Scaled(409));
    move(67, 78);

    Bezel_Shape1 = new TShape(this, Shape_Kind::Rectangle, Bezel_Colour, Lamp_Dim);
    Place(Bezel_Shape1, 186, 128, 208, 127);
    Bevel1 = new TBevel(this);
    Place(Bevel1, 32, 18, 424, 102);
    Bezel_Shape = new TShape(this, Shape_Kind::Rectangle, Bezel_Colour, Lamp_Dim);
    Place(Bezel_Shape, 40, 25, 408, 88);
    Data_Received_Label = Make_Lamp(this, QStringLiteral("DATA RECEIVED"), 55, 93, 96, 19);
    Connect_Button = Make_Button(this, QStringLiteral("Connect to 8920A"), 171, 292, 129, 37);
    // It shows the meter's bytes as they came, line ends too, from its corner
    // up to the bezel's edges: what is longer is cut off there.
    Raw_Rx_Data_Label =
        new TReadout(this, QStringLiteral("ADC,RANGE: ----"), TReadout::Alignment::Top_Left, Bezel_Colour);
    Raw_Rx_Data_Label->Place(Scaled_Rect(323, 92, 98, 19), Inside_Of(Bezel_Shape));
    Calibrate_Button = Make_Button(this, QStringLiteral("Calibrate..."), 337, 292, 129, 37);
    Calibrate_Button->setEnabled(false);
    Exit_Button = Make_Button(this, QStringLiteral("Exit"), 337, 356, 129, 37);
    Serial_Port_Edit = new QLineEdit(QStringLiteral("Enter serial port here"), this);
    Place(Serial_Port_Edit, 22, 294, 129, 36);
    Shape1 = new TShape(this, Shape_Kind::Triangle_Right, QColor(192, 192, 192));
    Place(Shape1, 151, 306, 20, 10);
    Save_Data_Button = Make_Button(this, QStringLiteral("Output  Data..."), 171, 356, 129, 37);
    Data_Saved_Label = Make_Lamp(this, QStringLiteral("DATA SAVED"), 153, 93, 76, 19);
    Calibrated_Label = Make_Lamp(this, QStringLiteral("CALIBRATED"), 238, 93, 78, 19);
    Bevel2 = new TBevel(this);
    Place(Bevel2, 32, 120, 424, 144);
    dBm_Value_Label = Make_Readout(this, Bezel_Shape1, QStringLiteral("---.-- dBm"), 179, 174, 224, 39, 29);
    dBr_Value_Label = Make_Readout(this, Bezel_Shape1, QStringLiteral("---.-- dBr"), 179, 213, 224, 39, 29);
    Zero_Button = Make_Button(this, QStringLiteral("Set Zero dBr"), 76, 220, 92, 30);
    Impedance_ComboBox = new QComboBox(this);
    for (const char* ohms : Impedance_Choices)
        Impedance_ComboBox->addItem(QString::fromLatin1(ohms));
    Impedance_ComboBox->setCurrentIndex(0);
    Impedance_Changed();
    Place(Impedance_ComboBox, 75, 181, 93, 31);
    Calc_Value_Label = Make_Readout(this, Bezel_Shape, QStringLiteral("-.-------V"), 39, 23, 408, 79, 58);
    Label1 = Make_Label(this, QStringLiteral("Impedance (Ohms)"), 64, 162, 117, 19, Qt::AlignLeft | Qt::AlignVCenter,
                        Label_Size::Fixed);
    dBV_Value_Label = Make_Readout(this, Bezel_Shape1, QStringLiteral("---.-- dBV"), 179, 135, 224, 39, 29);
    Shape2 = new TShape(this, Shape_Kind::Triangle_Right, QColor(192, 192, 192));
    Place(Shape2, 168, 230, 20, 10);
    Shape3 = new TShape(this, Shape_Kind::Triangle_Right, QColor(192, 192, 192));
    Place(Shape3, 168, 192, 20, 10);
    Label6 = Make_Label(this, QStringLiteral("Enter Serial Port"), 38, 276, 98, 19, Qt::AlignLeft | Qt::AlignVCenter,
                        Label_Size::Fixed);

    // Labels that are not fixed size take the size of their text.
    for (QLabel* label :
         std::initializer_list<QLabel*>{Data_Received_Label, Data_Saved_Label, Calibrated_Label, Label1, Label6})
        label->adjustSize();
    for (TLamp_Label* lamp : {Data_Received_Label, Data_Saved_Label, Calibrated_Label})
        lamp->Stand_On_Bezel(Bezel_Shape, Bezel_Colour);
    // The volts readout reaches down beside them.
    Raw_Rx_Data_Label->raise();

    // A screen reader's user hears each box by the caption beside it.
    Serial_Port_Edit->setAccessibleName(Label6->text());
    Impedance_ComboBox->setAccessibleName(Label1->text());
    Label6->setBuddy(Serial_Port_Edit);
    Label1->setBuddy(Impedance_ComboBox);
    // Tab follows the reading order: down the window, left to right.
    setTabOrder(Impedance_ComboBox, Zero_Button);
    setTabOrder(Zero_Button, Serial_Port_Edit);
    setTabOrder(Serial_Port_Edit, Connect_Button);
    setTabOrder(Connect_Button, Calibrate_Button);
    setTabOrder(Calibrate_Button, Save_Data_Button);
    setTabOrder(Save_Data_Button, Exit_Button);

    Meter_Serial.Use_8N1(115200);
    Meter_Serial.Exclusive = true;
}

void TMain_Form::Connect_Handlers()
{
    Connect_Guarded(Connect_Button, &QPushButton::clicked, this, [this] { Connect_ButtonClick(); });
    Connect_Guarded(Calibrate_Button, &QPushButton::clicked, this, [this] { Calibrate_ButtonClick(); });
    Connect_Guarded(Exit_Button, &QPushButton::clicked, this, [this] { Exit_ButtonClick(); });
    Connect_Guarded(Save_Data_Button, &QPushButton::clicked, this, [this] { Save_Data_ButtonClick(); });
    Connect_Guarded(Zero_Button, &QPushButton::clicked, this, [this] { Zero_ButtonClick(); });
    Connect_Guarded(Impedance_ComboBox, &QComboBox::currentTextChanged, this, [this] { Impedance_Changed(); });
    // Enter in the port box, where the user has just typed the port, connects.
    Connect_Guarded(Serial_Port_Edit, &QLineEdit::returnPressed, this, [this] {
        // animateClick shows the press and then emits clicked, so Enter takes the same path as the
        // mouse. While the button is disabled, Enter does nothing.
        if (Connect_Button->isEnabled())
            Connect_Button->animateClick();
    });
    Refuse_Line_Breaks(*Serial_Port_Edit);
}

void TMain_Form::FormCreate()
{
    Output_Enabled = false;
    Data_File_Name = "./Results.txt";
    Zero_dBm = 0.0;
    show();
    setVisible(true);
    Splash_Form->show();
    Splash_Form->raise();
    // Drawing sends the raise on to the window system before the pause.
    Splash_Form->repaint();
    // The sleep blocks this thread, so no event is handled and neither window can redraw until it
    // is over.
    QThread::msleep(2000);
    Splash_Form->hide();
    Load_Settings();
    // The calibration and output windows do not exist yet: clicks wait in
    // the queue until the event loop runs, when every window is there.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Comes after the events above, which give the window manager's framing a chance to arrive,
    // since the frame has to fit on the screen too.
    Keep_On_Screen();
}

void TMain_Form::Exit_ButtonClick()
{
    // Saving also closes the transfer port and the meter port. End_Process leaves through _exit,
    // which runs no destructors, so neither could be left to them.
    Save_Settings();
    End_Process(0);
}

void TMain_Form::closeEvent(QCloseEvent* event)
{
    event->accept();
    Close_Window();
}

void TMain_Form::Close_Window()
{
    // Saving and ending have a guard each, so an error stopped by the first does not keep the
    // second from ending the process.
    Run_Guarded([this] { FormCloseQuery(); });
    Run_Guarded([this] { FormClose(); });
}

void TMain_Form::FormCloseQuery()
{
    // Asks nothing and refuses nothing, despite the name.
    Save_Settings();
}

void TMain_Form::FormClose()
{
    // The status is 0 even when the settings could not be written: Save_Settings reports that
    // itself and returns.
    End_Process(0);
}
