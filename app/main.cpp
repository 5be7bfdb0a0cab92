#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/float_environment.h"
#include "app/core/folder_claim.h"
#include "app/core/standard_descriptors.h"
#include "app/core/window_options.h"
#include "app/error_guard.h"
#include "app/main_form.h"
#include "app/process_end.h"
#include "app/remote_service.h"
#include "app/windows.h"

int main(int argc, char* argv[])
{
    // First of all, before Qt connects to the display.
    Fill_Closed_Standard_Descriptors();
    // The command line is read before Qt, so that --help, --version and a
    // wrong option need no display.
    const Window_Options options = Parse_Window_Options(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.error.empty()) {
        std::fprintf(stderr, "oscarel: %s\n", options.error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(Window_Usage_Text().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs("oscarel " OSCAREL_VERSION "\nLicence: GPL-3.0-or-later\n", stdout);
        return 0;
    }
    // A write past the file-size limit (ulimit -f) must fail like a full
    // disk, with the program's own message, instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Drawing through the X server's shared-memory images makes every
    // repaint wait for a round trip to the server first. The loop repaints a
    // few small labels on every pass, so sending their pixels over the
    // connection costs far less. A setting of the user's own stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Owned by End_Process, which releases it however the program ends.
    auto* application = new QApplication(argc, argv);
    if (!Mask_Floating_Point_Traps()) {
        std::fputs("oscarel: cannot mask the floating-point traps\n", stderr);
        return 1;
    }
    // Numbers in the widgets (the interval box) are written with the digits
    // 0 to 9, whatever the user's locale, like every other number here.
    QLocale::setDefault(QLocale::c());
    // Two copies in one folder would share the meter's records, the data
    // file and the settings, and the last to end would undo the other's
    // calibration.
    if (!Claim_Working_Folder()) {
        Show_Error_Message("Error! Oscarel already runs in this folder.");
        End_Process(1);
    }
    Reading_Publisher* publisher = nullptr;
    if (!Start_Remote_Services(options, publisher))
        return 2;
    Create_Windows();
    Main_Form->Publisher = publisher;
    Main_Form->show();
    Main_Form->raise();
    // A bench started unattended connects as if the button were pressed,
    // once the event loop runs and every window is there.
    if (options.connect)
        QTimer::singleShot(0, Main_Form->Connect_Button, &QPushButton::click);
    End_Process(application->exec());
}
