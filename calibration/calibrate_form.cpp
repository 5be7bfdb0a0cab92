#include "calibration/calibrate_form.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/core/number_parse.h"
#include "app/core/number_text.h"
#include "app/design_scale.h"
#include "app/enter_presses_button.h"
#include "app/error_guard.h"
#include "app/lamp.h"
#include "app/main_form.h"
#include "app/make_button.h"
#include "app/make_label.h"
#include "app/shapes.h"
#include "app/windows.h"
#include "calibration/core/calibration_line.h"

namespace {

const QColor Green{0, 128, 0};
const QColor Fuchsia{255, 0, 255};

QLineEdit* Make_Edit(QWidget* parent, const QColor& colour, int left, int top, int width, int height)
{
    auto* edit = new QLineEdit(parent);
    Place(edit, left, top, width, height);
    Set_Font_Colour(edit, colour);
    return edit;
}

TShape* Make_Shape(QWidget* parent, Shape_Kind kind, const QColor& fill, int left, int top, int width, int height)
{
    auto* shape = new TShape(parent, kind, fill);
    Place(shape, left, top, width, height);
    return shape;
}

}  // namespace

TCalibrate_Form::TCalibrate_Form()
    : TDialog_Form(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint,
                   QStringLiteral("Calibrate_Form"), QStringLiteral("Two-Point Calibration"))
{
    Build_Layout();
    Connect_Handlers();
    Press_Buttons_On_Enter(*this);
}

void TCalibrate_Form::Build_Layout()
{
    setFixedSize(Scaled(478), Scaled(273));
    move(682, 175);

    Low_Display_Point_Edit = Make_Edit(this, Green, 144, 29, 95, 36);
    High_Display_Point_Edit = Make_Edit(this, Fuchsia, 144, 84, 95, 36);
    const QFont capture_font = Design_Font(QStringLiteral("Sans"), 10);
    // The labels hang from the top of their design box; most take the size of their text.
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignTop;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop;
    const Label_Size fit = Label_Size::Fit_Text;
    Capture_Low_Button = Make_Button(this, QStringLiteral("Capture Low-End ADC Value"), 276, 29, 164, 32);
    Capture_Low_Button->setFont(capture_font);
    Capture_High_Button = Make_Button(this, QStringLiteral("Capture High-End ADC Value"), 276, 85, 164, 32);
    Capture_High_Button->setFont(capture_font);
    Label1 = Make_Label(this, QStringLiteral("Enter Low-End \n8920A Reading"), 17, 26, 94, 38, centre, fit);
    Set_Font_Colour(Label1, Green);
    Label2 = Make_Label(this, QStringLiteral("Enter High-End \n8920A Reading"), 17, 80, 95, 38, centre, fit);
    Set_Font_Colour(Label2, Fuchsia);
    Apply_Button = Make_Button(this, QStringLiteral("Apply"), 168, 215, 148, 39);
    Shape1 = Make_Shape(this, Shape_Kind::Triangle_Right, Green, 115, 40, 20, 10);
    Shape2 = Make_Shape(this, Shape_Kind::Triangle_Right, Green, 247, 40, 20, 10);
    Shape3 = Make_Shape(this, Shape_Kind::Triangle_Right, Fuchsia, 247, 95, 20, 10);
    Shape4 = Make_Shape(this, Shape_Kind::Triangle_Right, Fuchsia, 115, 95, 20, 10);
    Label3 = Make_Label(this, QStringLiteral("Current Calibration Parameters: "), 13, 136, 196, 19, left, fit);
    Label4 = Make_Label(this, QStringLiteral("m :"), 237, 136, 19, 19, right, fit);
    Label5 = Make_Label(this, QStringLiteral("b :"), 240, 154, 15, 19, right, fit);
    Label6 = Make_Label(this, QStringLiteral("range :"), 217, 171, 43, 19, right, fit);
    m_Val_Label = Make_Label(this, QStringLiteral("-"), 270, 136, 167, 16, left, Label_Size::Fixed);
    b_Val_Label = Make_Label(this, QStringLiteral("-"), 270, 154, 167, 16, left, Label_Size::Fixed);
    Range_Val_Label = Make_Label(this, QStringLiteral("-"), 270, 171, 167, 16, left, Label_Size::Fixed);
    Low_End_Color_Rectangle = Make_Shape(this, Shape_Kind::Rounded_Rectangle, Green, 274, 27, 168, 36);
    High_End_Color_Rectangle = Make_Shape(this, Shape_Kind::Rounded_Rectangle, Fuchsia, 274, 83, 168, 36);

    // Drawn items stack in creation order, but the controls one types into
    // or presses always lie above them: the rounded rectangles, created
    // last, must show only as a rim around the capture buttons.
    for (QWidget* control : std::initializer_list<QWidget*>{Low_Display_Point_Edit, High_Display_Point_Edit,
                                                            Capture_Low_Button, Capture_High_Button, Apply_Button})
        control->raise();

    // The two reading boxes differ on the screen by colour alone: a screen
    // reader's user hears their captions, on one line.
    Low_Display_Point_Edit->setAccessibleName(Label1->text().simplified());
    High_Display_Point_Edit->setAccessibleName(Label2->text().simplified());
    Label1->setBuddy(Low_Display_Point_Edit);
    Label2->setBuddy(High_Display_Point_Edit);
    // Tab follows the reading order, row by row.
    setTabOrder(Low_Display_Point_Edit, Capture_Low_Button);
    setTabOrder(Capture_Low_Button, High_Display_Point_Edit);
    setTabOrder(High_Display_Point_Edit, Capture_High_Button);
    setTabOrder(Capture_High_Button, Apply_Button);
}

void TCalibrate_Form::Connect_Handlers()
{
    Connect_Guarded(Capture_Low_Button, &QPushButton::clicked, this, [this] { Capture_Low_ButtonClick(); });
    Connect_Guarded(Capture_High_Button, &QPushButton::clicked, this, [this] { Capture_High_ButtonClick(); });
    Connect_Guarded(Apply_Button, &QPushButton::clicked, this, [this] { Apply_ButtonClick(); });
}

void TCalibrate_Form::FormCreate() {}

QPoint TCalibrate_Form::Shown_Corner() const
{
    // The offset is in screen pixels as it stands, not a design value.
    return {Main_Form->x(), Main_Form->y() + 300};
}

void TCalibrate_Form::FormActivate()
{
    m_Val_Label->setText(QString::fromStdString(Format_General_Number(Main_Form->Cal_M)));
    b_Val_Label->setText(QString::fromStdString(Format_General_Number(Main_Form->Cal_B)));
    Range_Val_Label->setText(QString::fromStdString(Format_Integer(Main_Form->Cal_Range)));
}

void TCalibrate_Form::FormClose()
{
    Main_Form->setEnabled(true);
    Restore_Minimised_Windows();
}

void TCalibrate_Form::Capture_Low_ButtonClick()
{
    Capture(Capture_Low_Button, &Meter_State::Low_ADC);
}

void TCalibrate_Form::Capture_High_ButtonClick()
{
    Capture(Capture_High_Button, &Meter_State::High_ADC);
}

// A waiting capture shows as its button held down, and Apply refuses until
// every capture pressed has its record: it never computes from half a pair.
// The first capture pressed reads the records for all that wait, in turn;
// a capture pressed meanwhile only joins the queue.
void TCalibrate_Form::Capture(QPushButton* button, std::int32_t Meter_State::*count)
{
    button->setDown(true);
    for (const Waiting_Capture& capture : waiting_)
        if (capture.button == button)
            return;  // pressed again while it waits: still one capture
    waiting_.push_back({button, count});
    Apply_Button->setEnabled(false);
    if (waiting_.size() > 1)
        return;
    // A record that does not convert abandons every capture that waits.
    struct Release {
        TCalibrate_Form& form;
        ~Release()
        {
            for (const Waiting_Capture& capture : form.waiting_)
                capture.button->setDown(false);
            form.waiting_.clear();
            form.Apply_Button->setEnabled(true);
        }
    } release{*this};
    while (!waiting_.empty()) {
        const Waiting_Capture capture = waiting_.front();
        Main_Form->Read_Meter_Data(capture.button);
        Main_Form->*capture.count = Main_Form->ADC_Value;
        capture.button->setDown(false);
        waiting_.pop_front();
    }
}

// A button loses its held-down look with the focus; a waiting capture's
// keeps it until its record comes.
bool TCalibrate_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        for (const Waiting_Capture& capture : waiting_) {
            if (capture.button == watched) {
                capture.button->update();
                return true;
            }
        }
    }
    return TDialog_Form::eventFilter(watched, event);
}

void TCalibrate_Form::Apply_ButtonClick()
{
    TMain_Form& state = *Main_Form;
    // A reading that is not a number stops here with the low reading
    // possibly set and nothing else: the window stays open for a correction.
    state.Low_Reading = static_cast<double>(Parse_Float(Low_Display_Point_Edit->text().toStdString()));
    state.High_Reading = static_cast<double>(Parse_Float(High_Display_Point_Edit->text().toStdString()));
    const Calibration_Line line =
        Compute_Calibration(state.Low_Reading, state.High_Reading, state.Low_ADC, state.High_ADC);
    state.Cal_M = line.m;
    state.Cal_B = line.b;
    state.Cal_Range = state.Range_Value;
    state.Calibrated = true;
    state.Calibrated_Label->Set_Lit(true);
    hide();
    state.setEnabled(true);
    Restore_Minimised_Windows();
}
