#include "app/process_end.h"

#include <cstdio>
#include <unistd.h>

[[noreturn]] void End_Process(int status)
{
    // Unwinding through the acquisition loop and Qt's nested event loops would
    // resume code that must not run again; the ports and files are already
    // closed by the time anyone asks for the end.
    std::fflush(nullptr);
    _exit(status);
}
