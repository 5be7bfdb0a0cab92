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
inline constexpr Design_Box Client_Area{0, 0, 491, 409};
inline constexpr Design_Box Bezel_Shape1{186, 128, 208, 127};
inline constexpr Design_Box Bevel1{32, 18, 424, 102};
inline constexpr Design_Box Bezel_Shape{40, 25, 408, 88};
inline constexpr Design_Box Data_Received_Label{55, 93, 96, 19};
inline constexpr Design_Box Connect_Button{171, 292, 129, 37};
inline constexpr Design_Box Raw_Rx_Data_Label{323, 92, 98, 19};
inline constexpr Design_Box Calibrate_Button{337, 292, 129, 37};
inline constexpr Design_Box Exit_Button{337, 356, 129, 37};
inline constexpr Design_Box Serial_Port_Edit{22, 294, 129, 36};
inline constexpr Design_Box Shape1{151, 306, 20, 10};
inline constexpr Design_Box Save_Data_Button{171, 356, 129, 37};
inline constexpr Design_Box Data_Saved_Label{153, 93, 76, 19};
inline constexpr Design_Box Calibrated_Label{238, 93, 78, 19};
inline constexpr Design_Box Bevel2{32, 120, 424, 144};
inline constexpr Design_Box dBm_Value_Label{179, 174, 224, 39};
inline constexpr Design_Box dBr_Value_Label{179, 213, 224, 39};
inline constexpr Design_Box Zero_Button{76, 220, 92, 30};
inline constexpr Design_Box Impedance_ComboBox{75, 181, 93, 31};
inline constexpr Design_Box Calc_Value_Label{39, 23, 408, 79};
inline constexpr Design_Box Label1{64, 162, 117, 19};
inline constexpr Design_Box dBV_Value_Label{179, 135, 224, 39};
inline constexpr Design_Box Shape2{168, 230, 20, 10};
inline constexpr Design_Box Shape3{168, 192, 20, 10};
inline constexpr Design_Box Label6{38, 276, 98, 19};
}  // namespace Main_Form_Layout

// The calibration window, "Two-Point Calibration".
namespace Calibrate_Form_Layout {
inline constexpr Design_Box Client_Area{0, 0, 478, 273};
inline constexpr Design_Box Low_Display_Point_Edit{144, 29, 95, 36};
inline constexpr Design_Box High_Display_Point_Edit{144, 84, 95, 36};
inline constexpr Design_Box Capture_Low_Button{276, 29, 164, 32};
inline constexpr Design_Box Capture_High_Button{276, 85, 164, 32};
inline constexpr Design_Box Label1{17, 26, 94, 38};
inline constexpr Design_Box Label2{17, 80, 95, 38};
inline constexpr Design_Box Apply_Button{168, 215, 148, 39};
inline constexpr Design_Box Shape1{115, 40, 20, 10};
inline constexpr Design_Box Shape2{247, 40, 20, 10};
inline constexpr Design_Box Shape3{247, 95, 20, 10};
inline constexpr Design_Box Shape4{115, 95, 20, 10};
inline constexpr Design_Box Label3{13, 136, 196, 19};
inline constexpr Design_Box Label4{237, 136, 19, 19};
inline constexpr Design_Box Label5{240, 154, 15, 19};
inline constexpr Design_Box Label6{217, 171, 43, 19};
inline constexpr Design_Box m_Val_Label{270, 136, 167, 16};
inline constexpr Design_Box b_Val_Label{270, 154, 167, 16};
inline constexpr Design_Box Range_Val_Label{270, 171, 167, 16};
inline constexpr Design_Box Low_End_Color_Rectangle{274, 27, 168, 36};
inline constexpr Design_Box High_End_Color_Rectangle{274, 83, 168, 36};
}  // namespace Calibrate_Form_Layout

// The output settings window, "Save_Data".
namespace Save_Data_Form_Layout {
inline constexpr Design_Box Client_Area{0, 0, 403, 425};
inline constexpr Design_Box Bevel1{13, 18, 371, 134};
inline constexpr Design_Box Label3{136, 24, 129, 15};
inline constexpr Design_Box File_Select_Button{58, 52, 96, 32};
inline constexpr Design_Box FileName_Edit{158, 52, 192, 36};
inline constexpr Design_Box Label1{51, 92, 108, 13};
inline constexpr Design_Box Saving_Time_SpinEdit{65, 108, 79, 36};
inline constexpr Design_Box Save_Data_CheckBox{172, 113, 155, 23};
inline constexpr Design_Box Bevel2{13, 158, 370, 130};
inline constexpr Design_Box Label2{106, 164, 186, 15};
inline constexpr Design_Box Label6{54, 192, 80, 13};
inline constexpr Design_Box Data_Transfer_Serial_Port_Edit{32, 211, 129, 36};
inline constexpr Design_Box Send_Data_CheckBox{172, 215, 196, 23};
inline constexpr Design_Box Label4{72, 250, 201, 13};
inline constexpr Design_Box Label5{72, 263, 265, 13};
inline constexpr Design_Box Bevel3{13, 294, 370, 66};
inline constexpr Design_Box Label7{106, 299, 180, 15};
inline constexpr Design_Box Send_Data_to_Clipboard_CheckBox{84, 327, 211, 23};
inline constexpr Design_Box Accept_Button{144, 384, 94, 33};
}  // namespace Save_Data_Form_Layout

// The splash: its labels are centred across it.
namespace Splash_Form_Layout {
inline constexpr Design_Box Client_Area{0, 0, 287, 159};
}  // namespace Splash_Form_Layout
