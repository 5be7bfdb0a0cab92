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

// The window a property of `window` names, None when it names none.
Window Named_Window(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        named = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
    if (data)
        XFree(data);
    return named;
}

// Whether the last request on the display failed, and its error ignored.
int Failed_Requests = 0;
int Count_Failure(Display*, XErrorEvent*)
{
    ++Failed_Requests;
    return 0;
}

// A window manager owns the WM_Sn selection of the screen it manages and,
// once it has set itself up, names its check window on the root window; that
// window names itself the same way. A name left behind by a window manager
// that has gone names a window that no longer exists, or that is not its own.
bool Has_Window_Manager(Display* display)
{
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
    if (XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) == None)
        return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window named = Named_Window(display, DefaultRootWindow(display), check);
    if (named == None)
        return false;
    XSync(display, False);
    Failed_Requests = 0;
    const auto previous = XSetErrorHandler(Count_Failure);
    const Window itself = Named_Window(display, named, check);
    XSync(display, False);
    XSetErrorHandler(previous);
    return Failed_Requests == 0 && itself == named;
}

// What openbox is told to run once it has started, and so prints then.
constexpr char Openbox_Started[] = "openbox has started";

// openbox on the display that DISPLAY names, once it owns the screen and
// has run its start-up command. A window mapped while a fresh window manager
// is still taking the screen may never be managed: it stays unmapped, and
// its program waits for ever with no window shown. Programs are started only
// once both have been seen, however long a busy machine makes openbox take.
std::unique_ptr<Child_Process> Start_Openbox()
{
    auto openbox = std::make_unique<Child_Process>(
        std::vector<std::string>{"openbox", "--sm-disable", "--startup", std::string("echo ") + Openbox_Started});
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    bool command_run = false;
    for (;;) {
        if (command_run && Window_Manager_Running())
            return openbox;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const auto line = openbox->Read_Line(command_run ? 20ms : std::clamp(left, 0ms, 20ms));
        if (line && *line == Openbox_Started)
            command_run = true;
        if (!line && !openbox->Running())
            throw std::runtime_error("openbox ended at once (scripts/setup installs it)");
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error(command_run ? "openbox ran its start-up command but did not own the screen "
                                                   "within 20 s"
                                                 : "openbox did not finish starting within 20 s");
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
