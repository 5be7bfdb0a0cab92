#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/core/float_environment.h"
#include "app/error_guard.h"
#include "trend/background_read.h"
#include "trend/bench_probe.h"
#include "trend/trend_about.h"
#include "trend/trend_settings.h"
#include "trend/trend_window.h"

namespace {

File_Paths With_Default_File(File_Paths files)
{
    const QString default_file = QStringLiteral("./Results.txt");
    if (files.empty() && QFileInfo::exists(default_file))
        files.push_back(default_file.toStdString());
    return files;
}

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

// The files named, when no argument looks like an option: then Qt takes
// nothing out of argv (its own options, such as -platform, all begin with
// "-"), and the files are known before it starts. Without a file, the
// default one when there is one.
std::optional<File_Paths> Files_Before_Qt(int argc, char* argv[])
{
    File_Paths files;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-' && argv[i][1] != '\0')
            return std::nullopt;
        files.emplace_back(argv[i]);
    }
    return With_Default_File(std::move(files));
}

std::unique_ptr<Background_Read> Start_Reading(const File_Paths& files, Quantity quantity)
{
    if (files.empty())
        return nullptr;
    return std::make_unique<Background_Read>(files, quantity, 0);
}

}  // namespace

int main(int argc, char* argv[])
{
    int status = 0;
    if (Answered_Without_Window(argc, argv, status))
        return status;
    // Masked before the reading starts: its thread takes this one's
    // floating-point environment.
    if (!Mask_Floating_Point_Traps()) {
        std::fputs("oscarel-trend: cannot mask the floating-point traps\n", stderr);
        return 1;
    }
    // A big file takes a while to read: it is read on a second core while Qt
    // starts and the window is made and shown, and drawn once read.
    const Trend_Settings settings = Load_Trend_Settings();
    std::optional<File_Paths> files = Files_Before_Qt(argc, argv);
    std::unique_ptr<Background_Read> reading = files ? Start_Reading(*files, settings.quantity) : nullptr;
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Oscarel"));
    QApplication::setApplicationName(QStringLiteral("oscarel-trend"));
    QApplication::setApplicationDisplayName(QStringLiteral("Oscarel Trend"));
    QApplication::setApplicationVersion(QStringLiteral(OSCAREL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("oscarel-trend"));
    // Qt may set the traps its own way as it starts; the window's arithmetic
    // needs them masked too.
    if (!Mask_Floating_Point_Traps()) {
        std::fputs("oscarel-trend: cannot mask the floating-point traps\n", stderr);
        return 1;
    }

    if (!files) {
        // Qt has taken its own options (-platform, -style, ...) out of argv
        // by now. The names are taken as the bytes they are: a name that is
        // not UTF-8 would not survive a Qt string.
        files.emplace();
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
                files->push_back(argument);
            }
        }
        files = With_Default_File(std::move(*files));
        reading = Start_Reading(*files, settings.quantity);
    }
    Trend_Window window(settings);
    Start_Bench_Probe(window);
    if (reading)
        window.Take_Reading(std::move(reading), *files, settings.quantity);
    window.show();
    if (files->empty()) {
        // Asked once the window is there, so that the dialog has a parent to
        // sit over.
        QTimer::singleShot(0, &window, [&window] {
            const QStringList chosen =
                QFileDialog::getOpenFileNames(&window, QStringLiteral("Open Data Files"), QString(),
                                              QStringLiteral("Data files (*.txt *.csv);;All files (*)"));
            if (!chosen.isEmpty())
                Run_Guarded([&] { window.Open_Files(Encoded_Paths(chosen)); });
        });
    }
    return application.exec();
}
