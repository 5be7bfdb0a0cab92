#include "app/process_end.h"

#include <QApplication>
#include <QClipboard>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <xcb/xcb.h>

#include "remote/core/rpc_portmapper.h"

namespace {

// True when a clipboard manager of the freedesktop kind runs on the display.
bool Clipboard_Manager_Runs()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    static const char name[] = "CLIPBOARD_MANAGER";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t manager = atom->atom;
    std::free(atom);
    if (manager == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, manager), nullptr);
    const bool runs = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return runs;
}

}  // namespace

[[noreturn]] void End_Process(int status)
{
    // Releasing the application object hands the clipboard to the desktop's
    // clipboard manager, so the last reading can still be pasted once the
    // program is gone; Qt waits for the manager to copy it. Only then is the
    // release worth its cost: with nothing to hand over, or nobody to take
    // it, the process ends as quickly as before.
    if (qGuiApp && QGuiApplication::clipboard()->ownsClipboard() && Clipboard_Manager_Runs())
        delete QCoreApplication::instance();
    // Unwinding through the acquisition loop and Qt's nested event loops would
    // resume code that must not run again; the ports and files are already
    // closed by the time anyone asks for the end.
    std::fflush(nullptr);
    Withdraw_Rpc_Registrations();
    _exit(status);
}
