#include "app/windows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

#include "app/error_guard.h"
#include "app/main_form.h"
#include "app/splash_form.h"

TSplash_Form* Splash_Form = nullptr;
TMain_Form* Main_Form = nullptr;
TCalibrate_Form* Calibrate_Form = nullptr;
TSave_Data_Form* Save_Data_Form = nullptr;

void Create_Windows()
{
    Splash_Form = new TSplash_Form();
    Splash_Form->show();
    // Nothing is drawn before the window system has exposed the window, and
    // the main window's pause that follows lets nothing be drawn later.
    QElapsedTimer waited;
    waited.start();
    while (!(Splash_Form->windowHandle() && Splash_Form->windowHandle()->isExposed()) && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    Splash_Form->repaint();
    QCoreApplication::processEvents();

    Create_Window(Main_Form);
    Create_Calibrate_Form();
    Create_Save_Data_Form();
}
