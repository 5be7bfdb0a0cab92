#include "app/process_end.h"

#include <QApplication>
#include <cstdio>
#include <unistd.h>

[[noreturn]] void End_Process(int status)
{
    // Releasing the application object hands the clipboard to the desktop's
    // clipboard manager, when one runs, so the last reading can still be
    // pasted once the program is gone; without a manager it costs one
    // question to the X server. The windows' native parts go with it.
    delete QCoreApplication::instance();
    // Unwinding through the acquisition loop and Qt's nested event loops would
    // resume code that must not run again; the ports and files are already
    // closed by the time anyone asks for the end.
    std::fflush(nullptr);
    _exit(status);
}
