#pragma once

#include <string>

#include "app/core/design_layout.h"
#include "tests/binary/x_session.h"

// Where the controls that the tests use lie in their windows' layouts, by
// their design names straight from the tables the windows are built from,
// and the window titles. The lamps size themselves to their text; their
// design boxes, less a margin, hold only the text and the bezel behind it.

namespace Main_Window {
using namespace Main_Form_Layout;
inline const std::string Title = "Oscarel";
}  // namespace Main_Window

namespace Splash_Window {
using namespace Splash_Form_Layout;
inline const std::string Title = "Splash_Form";
}  // namespace Splash_Window

namespace Calibration_Window {
using namespace Calibrate_Form_Layout;
inline const std::string Title = "Two-Point Calibration";
}  // namespace Calibration_Window

namespace Output_Window {
using namespace Save_Data_Form_Layout;
inline const std::string Title = "Save_Data";
inline const std::string File_Dialog_Title = "Select Data File";
// The check boxes are clicked on their tick square, at their left end.
constexpr Design_Box Tick_Of(const Design_Box& check_box)
{
    return {check_box.left, check_box.top, 16, check_box.height};
}
constexpr Design_Box Save_Data_CheckBox_Tick = Tick_Of(Save_Data_CheckBox);
constexpr Design_Box Send_Data_CheckBox_Tick = Tick_Of(Send_Data_CheckBox);
constexpr Design_Box Send_Data_to_Clipboard_CheckBox_Tick = Tick_Of(Send_Data_to_Clipboard_CheckBox);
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
