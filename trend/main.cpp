#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/core/float_environment.h"
#include "app/error_guard.h"
#include "trend/background_read.h"
#include "trend/bench_probe.h"
#include "trend/trend_about.h"
#include "trend/trend_settings.h"
#include "trend/trend_window.h"

namespace {

void Print(const QString& text, FILE* stream)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// --help and --version answer without a display, before Qt looks for one.
bool Answered_Without_Window(int argc, char* argv[], int& status)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            Print(Usage_Text(), stdout);
            status = 0;
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            Print(Version_Text(), stdout);
            status = 0;
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    int status = 0;
    if (Answered_Without_Window(argc, argv, status))
        return status;
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Oscarel"));
    QApplication::setApplicationName(QStringLiteral("oscarel-trend"));
    QApplication::setApplicationDisplayName(QStringLiteral("Oscarel Trend"));
    QApplication::setApplicationVersion(QStringLiteral(OSCAREL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("oscarel-trend"));
    if (!Mask_Floating_Point_Traps()) {
        std::fputs("oscarel-trend: cannot mask the floating-point traps\n", stderr);
        return 1;
    }

    // Qt has taken its own options (-platform, -style, ...) out of argv by
    // now. The names are taken as the bytes they are: a name that is not
    // UTF-8 would not survive a Qt string.
    File_Paths files;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!options_end && argument == "--") {
            options_end = true;
        } else if (!options_end && argument.size() > 1 && argument[0] == '-') {
            Print(QStringLiteral("oscarel-trend: unknown option %1\n").arg(QString::fromLocal8Bit(argv[i])) +
                      Usage_Text(),
                  stderr);
            return 2;
        } else {
            files.push_back(argument);
        }
    }

    const QString default_file = QStringLiteral("./Results.txt");
    if (files.empty() && QFileInfo::exists(default_file))
        files.push_back(default_file.toStdString());
    const Trend_Settings settings = Load_Trend_Settings();
    // A big file takes a while to read: it is read on a second core while
    // the window is made and shown, and drawn once read.
    std::unique_ptr<Background_Read> reading;
    if (!files.empty())
        reading = std::make_unique<Background_Read>(files, settings.quantity, 0);
    Trend_Window window(settings);
    Start_Bench_Probe(window);
    if (reading)
        window.Take_Reading(std::move(reading), files, settings.quantity);
    window.show();
    if (files.empty()) {
        // Asked once the window is there, so that the dialog has a parent to
        // sit over.
        QTimer::singleShot(0, &window, [&window] {
            const QStringList chosen =
                QFileDialog::getOpenFileNames(&window, QStringLiteral("Open Data Files"), QString(),
                                              QStringLiteral("Data files (*.txt *.csv *.jsonl);;All files (*)"));
            if (!chosen.isEmpty())
                Run_Guarded([&] { window.Open_Files(Encoded_Paths(chosen)); });
        });
    }
    return application.exec();
}
