// Calibrate_ButtonClick: the calibration window is a dialog without a modal
// loop, so the acquisition loop keeps running while it is open.
#include "app/main_form.h"
#include "app/windows.h"
#include "calibration/calibrate_form.h"

void TMain_Form::Calibrate_ButtonClick()
{
    setEnabled(false);
    Calibrate_Form->Show_Placed();
}

void Create_Calibrate_Form()
{
    Create_Window(Calibrate_Form);
}
