#include <QApplication>
#include <cstdio>

#include "app/float_environment.h"
#include "app/main_form.h"
#include "app/windows.h"

int main(int argc, char* argv[])
{
    // Drawing through the X server's shared-memory images makes every
    // repaint wait for a round trip to the server first. The loop repaints a
    // few small labels on every pass, so sending their pixels over the
    // connection costs far less. A setting of the user's own stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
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
