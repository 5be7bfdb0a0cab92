#include <QApplication>
#include <QLocale>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/core/float_environment.h"
#include "app/core/folder_claim.h"
#include "app/core/standard_descriptors.h"
#include "app/error_guard.h"
#include "app/main_form.h"
#include "app/process_end.h"
#include "app/remote_service.h"
#include "app/windows.h"

int main(int argc, char* argv[])
{
    // First of all, before Qt connects to the display.
    Fill_Closed_Standard_Descriptors();
    // A write past the file-size limit (ulimit -f) must fail like a full
    // disk, with the program's own message, instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Drawing through the X server's shared-memory images makes every
    // repaint wait for a round trip to the server first. The loop repaints a
    // few small labels on every pass, so sending their pixels over the
    // connection costs far less. A setting of the user's own stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Qt takes "--name" for its own, the name of the windows' class; here it
    // is the bench's name, so Qt never sees it. Qt keeps the list it is
    // given for the life of the program.
    static std::vector<char*> qt_arguments;
    QStringList bench_name;
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (i > 0 && argument == "--name" && i + 1 < argc) {
            bench_name << QString::fromLocal8Bit(argv[i]) << QString::fromLocal8Bit(argv[i + 1]);
            ++i;
        } else if (i > 0 && argument.rfind("--name=", 0) == 0) {
            bench_name << QString::fromLocal8Bit(argv[i]);
        } else {
            qt_arguments.push_back(argv[i]);
        }
    }
    static int qt_count = static_cast<int>(qt_arguments.size());
    qt_arguments.push_back(nullptr);
    // Owned by End_Process, which releases it however the program ends.
    auto* application = new QApplication(qt_count, qt_arguments.data());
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
    if (!Start_Remote_Services(QCoreApplication::arguments() + bench_name, publisher))
        return 2;
    Create_Windows();
    Main_Form->Publisher = publisher;
    Main_Form->show();
    Main_Form->raise();
    End_Process(application->exec());
}
