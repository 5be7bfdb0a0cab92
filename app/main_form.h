#pragma once

#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "app/core/meter_state.h"
#include "app/lamp_label.h"
#include "app/readout.h"
#include "measure/core/record_start.h"
#include "measure/core/serial_port.h"
#include "output/core/file_sink.h"
#include "remote/core/reading_publisher.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSocketNotifier;
class QTimer;
class TBevel;
class TShape;

// The main window: readouts, lamps, the meter port and the shared state.
// Its handlers live in the folder of the subsystem they belong to.
class TMain_Form : public QWidget, public Meter_State {
public:
    TMain_Form();

    TShape* Bezel_Shape1 = nullptr;
    TBevel* Bevel1 = nullptr;
    TShape* Bezel_Shape = nullptr;
    TLamp_Label* Data_Received_Label = nullptr;
    QPushButton* Connect_Button = nullptr;
    TReadout* Raw_Rx_Data_Label = nullptr;
    QPushButton* Calibrate_Button = nullptr;
    QPushButton* Exit_Button = nullptr;
    QLineEdit* Serial_Port_Edit = nullptr;
    TShape* Shape1 = nullptr;
    QPushButton* Save_Data_Button = nullptr;
    TLamp_Label* Data_Saved_Label = nullptr;
    TLamp_Label* Calibrated_Label = nullptr;
    TBevel* Bevel2 = nullptr;
    TReadout* dBm_Value_Label = nullptr;
    TReadout* dBr_Value_Label = nullptr;
    QPushButton* Zero_Button = nullptr;
    QComboBox* Impedance_ComboBox = nullptr;
    TReadout* Calc_Value_Label = nullptr;
    QLabel* Label1 = nullptr;
    TReadout* dBV_Value_Label = nullptr;
    TShape* Shape2 = nullptr;
    TShape* Shape3 = nullptr;
    QLabel* Label6 = nullptr;
    TSerial_Port Meter_Serial;
    // Remote clients' view of the readings: each pass publishes on it. Null
    // unless the command line asked for a network service.
    Reading_Publisher* Publisher = nullptr;

    // Shell: app/main_form.cpp
    void FormCreate();
    void Exit_ButtonClick();
    // Settings file: app/main_form_settings.cpp
    void Load_Settings();
    void Save_Settings();
    // Moves the window, once the window manager has framed it, so that its
    // frame lies on the screen.
    void Keep_On_Screen();

    // Acquisition loop: measure/acquisition_loop.cpp
    void Connect_ButtonClick();
    // Meter link: measure/main_form_meter.cpp
    void Read_Meter_Data(QObject* sender);

    // Readouts: measure/main_form_readouts.cpp
    void Update_Readouts();
    void Zero_ButtonClick();
    void Impedance_Changed();
    std::int32_t Impedance() const { return impedance_; }

    // Calibration window: calibration/main_form_calibrate.cpp
    void Calibrate_ButtonClick();

    // Output settings window, output record and its sinks: output/main_form_output.cpp
    void Save_Data_ButtonClick();
    // From the readouts as they stand and the count and range they were
    // computed from: a capture run nested in the pass reads a record of its
    // own, which must not slip into this one.
    std::string Build_Output_Record(std::int32_t adc_value, std::int32_t range_value);
    void Emit_Output_Record(const std::string& record);
    // The transfer port as the settings file keeps it, and its closing at the end.
    std::string Transfer_Port_Setting() const;
    void Close_Transfer_Port();
    // Whether the open transfer port is the device the path leads to.
    bool Transfer_Port_Holds(const std::string& path) const;

    // The data file's interval; its Last_Save_Time is reset by each connection.
    File_Sink Data_File_Sink{System_Clock()};
    std::string Output_Record;

protected:
    void closeEvent(QCloseEvent* event) override;  // app/main_form.cpp

private:
    // app/main_form.cpp
    void Build_Layout();
    void Connect_Handlers();
    void FormCloseQuery();
    void FormClose();
    // Closing from the title bar: never refused, whatever is nested.
    void Close_Window();

    // measure/main_form_meter.cpp
    std::string Wait_For_Chunk();
    void Show_Meter_Present(bool present);
    // Readouts are lit while the meter is there and the port is being read.
    void Light_Readouts();
    // Called often by a timer while connected: dims the readouts while
    // nothing reads the port (a dialog of the system is up, say).
    void Check_Port_Watched();
    // What waits on the port after nobody looked for a while is old.
    void Drop_Stale_Input();
    // The labels lit while the meter is connected and present.
    std::array<TReadout*, 5> Readout_Labels() const
    {
        return {Calc_Value_Label, Raw_Rx_Data_Label, dBV_Value_Label, dBm_Value_Label, dBr_Value_Label};
    }
    void Wait_For_Meter_Or_Events(bool meter_gone);

    // The corner the settings file gave and the one the window was put at
    // to be on this screen: while the window stays there, the file's place
    // is kept for the screen it came from.
    QPoint saved_corner_;
    // The settings file was there but did not read: it is kept beside
    // before the settings are written.
    bool settings_unread_ = false;
    QPoint placed_corner_;

    // The impedance chosen in the list, read when the choice changes.
    std::int32_t impedance_ = 0;
    bool meter_gone_ = false;
    bool unwatched_ = false;
    bool readouts_dimmed_ = false;
    // After every open, and after old input was thrown away, the first bytes
    // may be a record's tail.
    Record_Start meter_start_;
    // When the meter port was last watched for data; bytes that came while
    // nobody watched for longer than a moment are no reading of now.
    std::chrono::steady_clock::time_point last_watched_{};
    // Longer than this without a look at the port (a modal box, a dialog of
    // the system, the process stopped or the machine suspended) and what
    // waits there is old: a full driver buffer keeps the oldest records.
    static constexpr std::chrono::seconds Unwatched_For{1};
    QTimer* watch_timer_ = nullptr;
    QSocketNotifier* meter_notifier_ = nullptr;
    QTimer* wait_timer_ = nullptr;
};
