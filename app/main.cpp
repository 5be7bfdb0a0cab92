#include <QApplication>
#include <cstdio>

#include "app/float_environment.h"
#include "app/main_form.h"
#include "app/windows.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (!Mask_Floating_Point_Traps()) {
        std::fputs("oscarel: cannot mask the floating-point traps\n", stderr);
        return 1;
    }
    Create_Windows();
    Main_Form->show();
    Main_Form->raise();
    return application.exec();
}
