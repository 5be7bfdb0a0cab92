#include "tests/binary/window_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "tests/binary/x_session.h"
#include "tests/support/child_process.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the test framework.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;

// A window manager owns the WM_Sn selection of the screen it manages and,
// once it has set itself up, names its check window on the root window.
bool Has_Window_Manager(Display* display)
{
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
    if (XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
        count == 1;
    if (data)
        XFree(data);
    return named;
}

// What openbox is told to run once it has started, and so prints then.
constexpr char Openbox_Started[] = "openbox has started";

// openbox on the display that DISPLAY names, once it has started. It takes
// the screen (the WM_S0 selection) early in its start, but a window mapped
// before the rest of its start is done is never managed: it stays unmapped,
// and its program waits for ever with no window shown. On a busy machine
// that start can take longer than a program's own, so the line that
// openbox's start-up command prints once it is done is awaited instead.
std::unique_ptr<Child_Process> Start_Openbox()
{
    auto openbox = std::make_unique<Child_Process>(
        std::vector<std::string>{"openbox", "--sm-disable", "--startup", std::string("echo ") + Openbox_Started});
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const auto line = openbox->Read_Line(std::max(left, 0ms));
        if (line && *line == Openbox_Started)
            return openbox;
        if (!line && !openbox->Running())
            throw std::runtime_error("openbox ended at once (scripts/setup installs it)");
        if (!line && std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("openbox did not finish starting within 20 s");
    }
}

class Window_Manager : public testing::Environment {
public:
    void SetUp() override
    {
        Hold_Display();
        if (!Window_Manager_Running())
            openbox_ = Start_Openbox();
    }
    void TearDown() override { openbox_.reset(); }

private:
    std::unique_ptr<Child_Process> openbox_;
};

[[maybe_unused]] testing::Environment* const Started_Window_Manager =
    testing::AddGlobalTestEnvironment(new Window_Manager);

}  // namespace

bool Window_Manager_Running()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        throw std::runtime_error("cannot open the X display");
    const bool running = Has_Window_Manager(display);
    XCloseDisplay(display);
    return running;
}

Bare_Display::Bare_Display(const std::string& size)
{
    const char* display = std::getenv("DISPLAY");
    previous_ = display ? display : "";
    // The same density as the display the other tests use.
    const std::string dpi = std::to_string(std::lround(Display_Scale() * 87.0));
    server_ = std::make_unique<Child_Process>(std::vector<std::string>{
        "Xvfb", "-displayfd", "1", "-screen", "0", size + "x24", "-dpi", dpi, "-nolisten", "tcp", "-noreset"});
    const auto number = server_->Read_Line(20s);
    if (!number)
        throw std::runtime_error("the second Xvfb gave no display number");
    setenv("DISPLAY", (":" + *number).c_str(), 1);
}

Bare_Display::~Bare_Display()
{
    setenv("DISPLAY", previous_.c_str(), 1);
}

Managed_Display::Managed_Display(const std::string& size) : display_(size), openbox_(Start_Openbox()) {}

Managed_Display::~Managed_Display()
{
    openbox_.reset();
}
