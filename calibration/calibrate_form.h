#pragma once

#include <cstdint>
#include <deque>

#include "app/core/meter_state.h"
#include "app/dialog_form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TShape;

// The two-point calibration window. It keeps no data of its own: everything
// is in the main window's state.
class TCalibrate_Form : public TDialog_Form {
public:
    TCalibrate_Form();

    QLineEdit* Low_Display_Point_Edit = nullptr;
    QLineEdit* High_Display_Point_Edit = nullptr;
    QPushButton* Capture_Low_Button = nullptr;
    QPushButton* Capture_High_Button = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Apply_Button = nullptr;
    TShape* Shape1 = nullptr;
    TShape* Shape2 = nullptr;
    TShape* Shape3 = nullptr;
    TShape* Shape4 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* m_Val_Label = nullptr;
    QLabel* b_Val_Label = nullptr;
    QLabel* Range_Val_Label = nullptr;
    TShape* Low_End_Color_Rectangle = nullptr;
    TShape* High_End_Color_Rectangle = nullptr;

    void FormCreate();
    void FormActivate() override;
    void FormClose() override;
    void Capture_Low_ButtonClick();
    void Capture_High_ButtonClick();
    void Apply_ButtonClick();

protected:
    QPoint Shown_Corner() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build_Layout();
    void Connect_Handlers();

    // A capture waits for the next record with the windows live, so the
    // other capture may be pressed meanwhile. Each waits its turn: records
    // go to the captures in the order they were pressed.
    struct Waiting_Capture {
        QPushButton* button;
        std::int32_t Meter_State::*count;
    };
    void Capture(QPushButton* button, std::int32_t Meter_State::*count);
    std::deque<Waiting_Capture> waiting_;
};
