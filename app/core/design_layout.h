#pragma once

// Each window's layout: the rectangle of every control, in pixels at 87 per
// inch, relative to the window's client area. The windows are built from it
// and scaled to the screen; the tests that click or read a control find it
// here, so a moved control moves for both.

struct Design_Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    constexpr int Right() const { return left + width; }
    constexpr int Bottom() const { return top + height; }
};

// The main window, "Oscarel".
namespace Main_Form_Layout {
// The window and its two bevels.
inline constexpr Design_Box Client_Area{0, 0, 491, 409}, Bevel1{32, 18, 424, 102}, Bevel2{32, 120, 424, 144};

// The volts bezel: the readout and the received chunk on it.
inline constexpr Design_Box Bezel_Shape{40, 25, 408, 88}, Calc_Value_Label{39, 23, 408, 79},
    Raw_Rx_Data_Label{323, 92, 98, 19};

// The lamps on the volts bezel, which size themselves to their text.
inline constexpr Design_Box Data_Received_Label{55, 93, 96, 19}, Data_Saved_Label{153, 93, 76, 19},
    Calibrated_Label{238, 93, 78, 19};

// The dB bezel and its three readouts.
inline constexpr Design_Box Bezel_Shape1{186, 128, 208, 127}, dBV_Value_Label{179, 135, 224, 39},
    dBm_Value_Label{179, 174, 224, 39}, dBr_Value_Label{179, 213, 224, 39};

// The impedance and the dBr zero, with the arrows to their readouts.
inline constexpr Design_Box Label1{64, 162, 117, 19}, Impedance_ComboBox{75, 181, 93, 31}, Shape3{168, 192, 20, 10},
    Zero_Button{76, 220, 92, 30}, Shape2{168, 230, 20, 10};

// The port, with the arrow to its button.
inline constexpr Design_Box Label6{38, 276, 98, 19}, Serial_Port_Edit{22, 294, 129, 36}, Shape1{151, 306, 20, 10};

// The buttons.
inline constexpr Design_Box Connect_Button{171, 292, 129, 37}, Calibrate_Button{337, 292, 129, 37},
    Save_Data_Button{171, 356, 129, 37}, Exit_Button{337, 356, 129, 37};
}  // namespace Main_Form_Layout

// The calibration window, "Two-Point Calibration".
namespace Calibrate_Form_Layout {
inline constexpr Design_Box Client_Area{0, 0, 478, 273}, Apply_Button{168, 215, 148, 39};

// The low end, in green: the reading typed, its arrows, the capture button on its rectangle.
inline constexpr Design_Box Label1{17, 26, 94, 38}, Low_Display_Point_Edit{144, 29, 95, 36}, Shape4{115, 95, 20, 10},
    Shape1{115, 40, 20, 10}, Low_End_Color_Rectangle{274, 27, 168, 36}, Capture_Low_Button{276, 29, 164, 32};

// The high end, in fuchsia.
inline constexpr Design_Box Label2{17, 80, 95, 38}, High_Display_Point_Edit{144, 84, 95, 36}, Shape3{247, 95, 20, 10},
    Shape2{247, 40, 20, 10}, High_End_Color_Rectangle{274, 83, 168, 36}, Capture_High_Button{276, 85, 164, 32};

// The calibration in force: captions and values.
inline constexpr Design_Box Label3{13, 136, 196, 19}, Label4{237, 136, 19, 19}, Label5{240, 154, 15, 19},
    Label6{217, 171, 43, 19}, m_Val_Label{270, 136, 167, 16}, b_Val_Label{270, 154, 167, 16},
    Range_Val_Label{270, 171, 167, 16};
}  // namespace Calibrate_Form_Layout

// The output settings window, "Save_Data".
namespace Save_Data_Form_Layout {
inline constexpr Design_Box Client_Area{0, 0, 403, 425}, Accept_Button{144, 384, 94, 33};

// The data file.
inline constexpr Design_Box Bevel1{13, 18, 371, 134}, Label3{136, 24, 129, 15}, File_Select_Button{58, 52, 96, 32},
    FileName_Edit{158, 52, 192, 36}, Label1{51, 92, 108, 13}, Saving_Time_SpinEdit{65, 108, 79, 36},
    Save_Data_CheckBox{172, 113, 155, 23};

// The transfer port.
inline constexpr Design_Box Bevel2{13, 158, 370, 130}, Label2{106, 164, 186, 15}, Label6{54, 192, 80, 13},
    Data_Transfer_Serial_Port_Edit{32, 211, 129, 36}, Send_Data_CheckBox{172, 215, 196, 23}, Label4{72, 250, 201, 13},
    Label5{72, 263, 265, 13};

// The clipboard.
inline constexpr Design_Box Bevel3{13, 294, 370, 66}, Label7{106, 299, 180, 15},
    Send_Data_to_Clipboard_CheckBox{84, 327, 211, 23};
}  // namespace Save_Data_Form_Layout

// The splash: its labels are centred across it.
namespace Splash_Form_Layout {
inline constexpr Design_Box Client_Area{0, 0, 287, 159};
}  // namespace Splash_Form_Layout
