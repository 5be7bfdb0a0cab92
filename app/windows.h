#pragma once

#include "app/error_guard.h"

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

// Creates one window and runs its creation handler inside the guard.
template <typename Form>
void Create_Window(Form*& form)
{
    form = new Form();
    Run_Guarded([&form] { form->FormCreate(); });
}

// The dialogs are created where they are defined, so that this folder needs
// none of their headers: calibration/main_form_calibrate.cpp and
// output/main_form_output.cpp.
void Create_Calibrate_Form();
void Create_Save_Data_Form();
