// The window manager that the binary tests start: a window mapped as soon as
// openbox counts as started is shown, even when openbox is held still at that
// moment, as a busy machine's scheduler may hold it.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "tests/binary/window_manager.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the test framework.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;

// openbox names its process on the root window.
pid_t Openbox_Pid(Display* display)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom pid_atom = XInternAtom(display, "_OPENBOX_PID", False);
    pid_t pid = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        count == 1)
        pid = static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

bool Viewable(Display* display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

TEST(Window_Manager, A_Window_Mapped_While_Openbox_Is_Held_Still_Is_Shown_Once_It_Runs)
{
    Managed_Display managed("640x480");
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const pid_t openbox = Openbox_Pid(display);
    ASSERT_GT(openbox, 0) << "openbox named no process on the root window";
    ASSERT_EQ(::kill(openbox, SIGSTOP), 0);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
    XStoreName(display, window, "held still");
    XMapWindow(display, window);
    // Once the server has answered, it has handed the map request to openbox.
    XSync(display, False);
    ASSERT_EQ(::kill(openbox, SIGCONT), 0);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!Viewable(display, window) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(Viewable(display, window)) << "the window mapped while openbox was held still was never shown";
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

}  // namespace
