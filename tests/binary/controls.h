#pragma once

#include <string>

#include "tests/binary/x_session.h"

// Where the controls that the tests use lie in their windows' layouts
// (design pixels, relative to the client area), and the window titles.

namespace Main_Window {
inline const std::string Title = "Oscarel";
constexpr Design_Rect Client_Area{0, 0, 491, 409};
constexpr Design_Rect Connect_Button{171, 292, 129, 37};
constexpr Design_Rect Calibrate_Button{337, 292, 129, 37};
constexpr Design_Rect Exit_Button{337, 356, 129, 37};
constexpr Design_Rect Serial_Port_Edit{22, 294, 129, 36};
constexpr Design_Rect Save_Data_Button{171, 356, 129, 37};
constexpr Design_Rect Zero_Button{76, 220, 92, 30};
constexpr Design_Rect Impedance_ComboBox{75, 181, 93, 31};
// The lamps size themselves to their text; their design boxes, less a
// margin, hold only the text and the bezel behind it.
constexpr Design_Rect Data_Received_Label{55, 93, 96, 19};
constexpr Design_Rect Data_Saved_Label{153, 93, 76, 19};
constexpr Design_Rect Calibrated_Label{238, 93, 78, 19};
}  // namespace Main_Window

namespace Splash_Window {
inline const std::string Title = "Splash_Form";
constexpr Design_Rect Client_Area{0, 0, 287, 159};
}  // namespace Splash_Window

namespace Calibration_Window {
inline const std::string Title = "Two-Point Calibration";
constexpr Design_Rect Low_Display_Point_Edit{144, 29, 95, 36};
constexpr Design_Rect High_Display_Point_Edit{144, 84, 95, 36};
constexpr Design_Rect Capture_Low_Button{276, 29, 164, 32};
constexpr Design_Rect Capture_High_Button{276, 85, 164, 32};
constexpr Design_Rect Apply_Button{168, 215, 148, 39};
}  // namespace Calibration_Window

namespace Output_Window {
inline const std::string Title = "Save_Data";
// The check boxes are clicked on their tick square, at their left end.
constexpr Design_Rect Save_Data_CheckBox_Tick{172, 113, 16, 23};
constexpr Design_Rect Send_Data_CheckBox_Tick{172, 215, 16, 23};
constexpr Design_Rect Send_Data_to_Clipboard_CheckBox_Tick{84, 327, 16, 23};
constexpr Design_Rect Accept_Button{144, 384, 94, 33};
constexpr Design_Rect File_Select_Button{58, 52, 96, 32};
constexpr Design_Rect Data_Transfer_Serial_Port_Edit{32, 211, 129, 36};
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
