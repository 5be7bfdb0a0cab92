#pragma once

#include <string>

#include "app/core/design_layout.h"
#include "tests/binary/x_session.h"

// Where the controls that the tests use lie in their windows' layouts, taken
// from the layout tables the windows are built from, and the window titles.

namespace Main_Window {
namespace Layout = Main_Form_Layout;
inline const std::string Title = "Oscarel";
constexpr Design_Rect Client_Area = Rect_Of(Layout::Client_Area);
constexpr Design_Rect Connect_Button = Rect_Of(Layout::Connect_Button);
constexpr Design_Rect Calibrate_Button = Rect_Of(Layout::Calibrate_Button);
constexpr Design_Rect Exit_Button = Rect_Of(Layout::Exit_Button);
constexpr Design_Rect Serial_Port_Edit = Rect_Of(Layout::Serial_Port_Edit);
constexpr Design_Rect Save_Data_Button = Rect_Of(Layout::Save_Data_Button);
constexpr Design_Rect Zero_Button = Rect_Of(Layout::Zero_Button);
// The lamps size themselves to their text; their design boxes, less a
// margin, hold only the text and the bezel behind it.
constexpr Design_Rect Data_Received_Label = Rect_Of(Layout::Data_Received_Label);
constexpr Design_Rect Data_Saved_Label = Rect_Of(Layout::Data_Saved_Label);
constexpr Design_Rect Calibrated_Label = Rect_Of(Layout::Calibrated_Label);
}  // namespace Main_Window

namespace Splash_Window {
inline const std::string Title = "Splash_Form";
constexpr Design_Rect Client_Area = Rect_Of(Splash_Form_Layout::Client_Area);
}  // namespace Splash_Window

namespace Calibration_Window {
namespace Layout = Calibrate_Form_Layout;
inline const std::string Title = "Two-Point Calibration";
constexpr Design_Rect Low_Display_Point_Edit = Rect_Of(Layout::Low_Display_Point_Edit);
constexpr Design_Rect High_Display_Point_Edit = Rect_Of(Layout::High_Display_Point_Edit);
constexpr Design_Rect Capture_Low_Button = Rect_Of(Layout::Capture_Low_Button);
constexpr Design_Rect Capture_High_Button = Rect_Of(Layout::Capture_High_Button);
constexpr Design_Rect Apply_Button = Rect_Of(Layout::Apply_Button);
}  // namespace Calibration_Window

namespace Output_Window {
namespace Layout = Save_Data_Form_Layout;
inline const std::string Title = "Save_Data";
// The check boxes are clicked on their tick square, at their left end.
constexpr Design_Rect Tick_Of(const Design_Box& check_box)
{
    return {static_cast<double>(check_box.left), static_cast<double>(check_box.top), 16,
            static_cast<double>(check_box.height)};
}
constexpr Design_Rect Save_Data_CheckBox_Tick = Tick_Of(Layout::Save_Data_CheckBox);
constexpr Design_Rect Send_Data_CheckBox_Tick = Tick_Of(Layout::Send_Data_CheckBox);
constexpr Design_Rect Send_Data_to_Clipboard_CheckBox_Tick = Tick_Of(Layout::Send_Data_to_Clipboard_CheckBox);
constexpr Design_Rect Accept_Button = Rect_Of(Layout::Accept_Button);
constexpr Design_Rect File_Select_Button = Rect_Of(Layout::File_Select_Button);
constexpr Design_Rect Data_Transfer_Serial_Port_Edit = Rect_Of(Layout::Data_Transfer_Serial_Port_Edit);
constexpr Design_Rect Saving_Time_SpinEdit = Rect_Of(Layout::Saving_Time_SpinEdit);
inline const std::string File_Dialog_Title = "Select Data File";
}  // namespace Output_Window

// Both message boxes, the settings messages and the generic error box,
// carry the name of the executable.
inline const std::string Message_Box_Title = "oscarel";
// A box with the lone button OK has it in its bottom right-hand corner: the
// middle of the button lies this far in from the box's right and bottom
// edges (Qt's own layout, at the 96 pixels per inch of the tests' display).
constexpr int Box_OK_From_Right = 51;
constexpr int Box_OK_From_Bottom = 23;

constexpr Rgb Lamp_Lit{0, 146, 146};
constexpr Rgb Lamp_Dim{0, 68, 68};
