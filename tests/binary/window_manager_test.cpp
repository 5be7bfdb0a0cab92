// The window manager that the binary tests start: programs are started only
// once it owns the screen, and a window mapped as soon as openbox counts as
// started is shown, even when openbox is held still at that moment, as a busy
// machine's scheduler may hold it.
#include <gtest/gtest.h>

#include <signal.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/binary/window_manager.h"
#include "tests/support/child_process.h"
#include "tests/support/temporary_directory.h"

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

// An openbox that runs its start-up command before it takes the screen, as a
// busy machine may order them: the display counts as managed only once the
// screen is taken all the same.
TEST(Window_Manager, Counts_As_Started_Only_Once_It_Owns_The_Screen)
{
    const Temporary_Directory folder("window-manager");
    std::string real = Run_Command({"sh", "-c", "command -v openbox"});
    real.erase(real.find_last_not_of('\n') + 1);
    ASSERT_FALSE(real.empty()) << "no openbox (scripts/setup installs it)";
    {
        std::ofstream slow(folder / "openbox");
        slow << "#!/bin/sh\n"
                "# --sm-disable --startup COMMAND: the command first, the screen taken a second later.\n"
                "$3\n"
                "sleep 1\n"
                "exec "
             << real << " --sm-disable\n";
    }
    ::chmod((folder / "openbox").c_str(), 0755);
    const char* const path = std::getenv("PATH");
    const std::string previous = path ? path : "";
    setenv("PATH", (folder.Path() + ":" + previous).c_str(), 1);
    {
        Managed_Display managed("640x480");
        setenv("PATH", previous.c_str(), 1);
        EXPECT_TRUE(Window_Manager_Running()) << "the display counted as managed before openbox owned the screen";
    }
    setenv("PATH", previous.c_str(), 1);
}

}  // namespace
