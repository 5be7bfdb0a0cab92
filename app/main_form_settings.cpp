// saved_settings.cfg: read once at start-up, written once at the end.
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/byte_text.h"
#include "app/core/conversion_error.h"
#include "app/core/settings_file.h"
#include "app/error_guard.h"
#include "app/frame_position.h"
#include "app/main_form.h"
#include "app/windows.h"

namespace {

const std::string Settings_File_Name = "saved_settings.cfg";

// A free name beside the settings file that says it did not read.
std::string Unread_Settings_Name()
{
    std::string name = Settings_File_Name + ".unread";
    std::error_code error;
    for (int copy = 2; std::filesystem::exists(std::filesystem::symlink_status(name, error)); ++copy)
        name = Settings_File_Name + ".unread-" + std::to_string(copy);
    return name;
}

// The file the program could not read holds what the user had: it is moved
// aside, never written over. False when it stays where it is.
bool Keep_Unread_Settings()
{
    const std::string kept = Unread_Settings_Name();
    std::error_code error;
    std::filesystem::rename(Settings_File_Name, kept, error);
    if (error) {
        std::fprintf(stderr, "oscarel: %s did not read and cannot be kept as %s (%s); it is left as it is\n",
                     Settings_File_Name.c_str(), kept.c_str(), error.message().c_str());
        return false;
    }
    std::fprintf(stderr, "oscarel: %s did not read; what it held is kept in %s\n", Settings_File_Name.c_str(),
                 kept.c_str());
    return true;
}

// Loaded values reach the state and the window one by one, so a line that
// does not convert leaves the lines before it applied.
class Main_Form_Settings_Target : public Calibration_Settings_Target {
public:
    Main_Form_Settings_Target(TMain_Form& form, QPoint& corner)
        : Calibration_Settings_Target(form.Cal_M, form.Cal_B, form.Cal_Range),
          form_(form),
          corner_(corner)
    {
    }
    void Set_Meter_Port(const std::string& path) override
    {
        form_.Serial_Port_Edit->setText(Bytes_Text(path, Invalid_Byte::As_Escape));
    }
    void Set_Transfer_Port(const std::string& path) override { form_.Transfer_Port = path; }
    // Top and left are the frame's corner, as Save_Settings reads them.
    // The window system reports a move only later, so the corner asked for
    // is kept here for the line after.
    void Set_Top(std::int32_t top) override
    {
        corner_.setY(top);
        Move_Frame_To(form_, corner_);
    }
    void Set_Left(std::int32_t left) override
    {
        corner_.setX(left);
        Move_Frame_To(form_, corner_);
    }

private:
    TMain_Form& form_;
    QPoint& corner_;
};

}  // namespace

void TMain_Form::Load_Settings()
{
    saved_corner_ = pos();
    placed_corner_ = saved_corner_;
    Main_Form_Settings_Target target(*this, saved_corner_);
    try {
        const std::string contents = Read_Settings_File(Settings_File_Name);
        try {
            Apply_Settings(contents, target);
        } catch (const Conversion_Error&) {
            settings_unread_ = true;
            throw;
        }
    } catch (const Io_Error&) {
        Show_Error_Message("Error! Software cannot retrieve the previous settings and calibration values. "
                           "Please perform calibration.");
        Cal_M = 0.0;
        Cal_B = 0.0;
        Cal_Range = 0;
    }
    Calibrated = Cal_M != 0.0;  // a NaN slope counts as a calibration
    Calibrated_Label->Set_Lit(Calibrated);
}

void TMain_Form::Keep_On_Screen()
{
    placed_corner_ = Corner_On_Screen(*this, saved_corner_);
    if (placed_corner_ != saved_corner_)
        Move_Frame_To(*this, placed_corner_);
}

void TMain_Form::Save_Settings()
{
    Close_Transfer_Port();
    if (Meter_Serial.Active())
        Meter_Serial.Close();

    Settings_Values values;
    values.cal_m = Cal_M;
    values.cal_b = Cal_B;
    values.cal_range = Cal_Range;
    values.meter_port = Text_Bytes(Serial_Port_Edit->text());
    values.transfer_port = Transfer_Port_Setting();
    const QPoint corner = pos() == placed_corner_ ? saved_corner_ : pos();
    values.top = corner.y();
    values.left = corner.x();
    if (settings_unread_) {
        if (!Keep_Unread_Settings())
            return;
        settings_unread_ = false;
    }
    try {
        Write_Settings_File(Settings_File_Name, Encode_Settings(values));
    } catch (const Io_Error&) {
        Show_Error_Message("Error! Software cannot save its settings. Will revert to default values at next "
                           "launch. Exiting...");
        QThread::msleep(2000);
    }
}
