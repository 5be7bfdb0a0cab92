#pragma once

class TSplash_Form;
class TMain_Form;
class TCalibrate_Form;
class TSave_Data_Form;

// The four windows, created once at start-up in this order and never
// destroyed before the process ends.
extern TSplash_Form* Splash_Form;
extern TMain_Form* Main_Form;
extern TCalibrate_Form* Calibrate_Form;
extern TSave_Data_Form* Save_Data_Form;

// Creates the four windows in their order, each running its creation handler.
void Create_Windows();
