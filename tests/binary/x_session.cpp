#include "tests/binary/x_session.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/child_process.h"

namespace {

using namespace std::chrono_literals;

constexpr double Design_Density = 87.0;

std::string Run(const std::vector<std::string>& argv, int* status = nullptr)
{
    int exit_status = 0;
    std::string output = Run_Command(argv, &exit_status);
    if (status)
        *status = exit_status;
    else if (exit_status != 0)
        throw std::runtime_error(argv[0] + " " + (argv.size() > 1 ? argv[1] : "") + " failed with status " +
                                 std::to_string(exit_status));
    return output;
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string Number(double value)
{
    return std::to_string(static_cast<long long>(std::lround(value)));
}

}  // namespace

void Hold_Display()
{
    static Display* held = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!held) {
        held = XOpenDisplay(nullptr);
        if (!held && std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("cannot open the X display");
        if (!held)
            std::this_thread::sleep_for(50ms);
    }
}

int Pixels::Count(Rgb colour) const
{
    int count = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (rgb[i] == colour.red && rgb[i + 1] == colour.green && rgb[i + 2] == colour.blue)
            ++count;
    return count;
}

double Display_Scale()
{
    // xdpyinfo prints "resolution:    96x96 dots per inch".
    static const double scale = [] {
        const std::string output = Run({"xdpyinfo"});
        const auto at = output.find("resolution:");
        if (at == std::string::npos)
            throw std::runtime_error("xdpyinfo gave no resolution");
        std::istringstream words(output.substr(at + 11));
        double horizontal = 0;
        char by = 0;
        double vertical = 0;
        words >> horizontal >> by >> vertical;
        if (vertical <= 0)
            throw std::runtime_error("xdpyinfo gave no usable resolution");
        return vertical / Design_Density;
    }();
    return scale;
}

int Scaled(double design_pixels)
{
    return static_cast<int>(std::lround(design_pixels * Display_Scale()));
}

Screen_Rect Screen_Size()
{
    std::istringstream words(Run({"xdotool", "getdisplaygeometry"}));
    Screen_Rect screen;
    words >> screen.width >> screen.height;
    return screen;
}

std::vector<Window_Id> Find_Windows(const std::string& title, int pid)
{
    std::vector<std::string> search{"xdotool", "search", "--all", "--onlyvisible"};
    if (pid > 0) {
        search.push_back("--pid");
        search.push_back(std::to_string(pid));
    }
    search.push_back("--name");
    search.push_back("^" + title + "$");
    int status = 0;
    const std::string output = Run(search, &status);
    std::vector<Window_Id> windows;
    std::istringstream ids(output);
    for (Window_Id id = 0; ids >> id;)
        if (Window_Title(id) == title)
            windows.push_back(id);
    return windows;
}

std::vector<std::string> Viewable_Window_Titles()
{
    int status = 0;
    std::istringstream ids(Run({"xdotool", "search", "--onlyvisible", "--name", ""}, &status));
    std::vector<std::string> titles;
    for (Window_Id id = 0; ids >> id;)
        titles.push_back(Window_Title(id));
    return titles;
}

std::optional<Window_Id> Wait_For_Window(const std::string& title, std::chrono::milliseconds timeout, int pid)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::vector<Window_Id> windows = Find_Windows(title, pid);
        if (!windows.empty())
            return windows.front();
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(50ms);
    }
}

bool Wait_Until_No_Window(const std::string& title, std::chrono::milliseconds timeout, int pid)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (Find_Windows(title, pid).empty())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
}

std::string Window_Title(Window_Id window)
{
    // Windows come and go while the tests look; xdotool's complaint about
    // one that has gone is no news.
    int status = 0;
    const std::string name =
        Trimmed(Run({"sh", "-c", "exec xdotool getwindowname " + std::to_string(window) + " 2>/dev/null"}, &status));
    return status == 0 ? name : "";
}

Screen_Rect Window_Geometry(Window_Id window)
{
    // xdotool's own geometry adds the frame's offset twice under a window
    // manager that puts a frame around the window.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        throw std::runtime_error("cannot open the X display");
    XWindowAttributes attributes{};
    int left = 0;
    int top = 0;
    ::Window child = 0;
    const bool known = XGetWindowAttributes(display, window, &attributes) != 0 &&
        XTranslateCoordinates(display, window, attributes.root, 0, 0, &left, &top, &child) != 0;
    XCloseDisplay(display);
    if (!known)
        throw std::runtime_error("no geometry for window " + std::to_string(window));
    return {left, top, attributes.width, attributes.height};
}

Frame_Extents Frame_Extents_Of(Window_Id window)
{
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 1": left, right, top, bottom.
    const std::string output = Window_Property(window, "_NET_FRAME_EXTENTS");
    Frame_Extents extents;
    const auto equals = output.find('=');
    if (equals == std::string::npos)
        return extents;
    std::istringstream numbers(output.substr(equals + 1));
    char comma = 0;
    numbers >> extents.left >> comma >> extents.right >> comma >> extents.top >> comma >> extents.bottom;
    return extents;
}

Screen_Rect Frame_Geometry(Window_Id window)
{
    const Screen_Rect inside = Window_Geometry(window);
    const Frame_Extents frame = Frame_Extents_Of(window);
    return {inside.left - frame.left, inside.top - frame.top, inside.width + frame.left + frame.right,
            inside.height + frame.top + frame.bottom};
}

Screen_Rect Settled_Geometry(Window_Id window)
{
    Screen_Rect last = Frame_Geometry(window);
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::this_thread::sleep_for(100ms);
        const Screen_Rect now = Frame_Geometry(window);
        if (now.left == last.left && now.top == last.top && now.width == last.width && now.height == last.height)
            return now;
        last = now;
    }
    return last;
}

std::string Window_Property(Window_Id window, const std::string& property)
{
    int status = 0;
    const std::string output = Run({"xprop", "-id", std::to_string(window), property}, &status);
    if (status != 0 || output.find("not found") != std::string::npos)
        return "";
    return Trimmed(output);
}

Screen_Rect On_Screen(Window_Id window, const Design_Rect& control)
{
    const Screen_Rect frame = Window_Geometry(window);
    return {frame.left + Scaled(control.left), frame.top + Scaled(control.top), Scaled(control.width),
            Scaled(control.height)};
}

// A person brings a window to the front before using it: under a window
// manager a click on another window of the program may have raised that one
// over it. Without a window manager nothing is active and nothing is done.
void Bring_To_Front(Window_Id window)
{
    int status = 0;
    const std::string active = Trimmed(Run({"sh", "-c", "exec xdotool getactivewindow 2>/dev/null"}, &status));
    if (status != 0 || active == std::to_string(window))
        return;
    Run({"timeout", "5", "xdotool", "windowactivate", "--sync", std::to_string(window)}, &status);
}

// Clicks at a point of the screen. xdotool's --sync waits for the pointer to
// move, and a pointer already there never moves: that wait would only end at
// xdotool's own time limit, seconds later.
static void Click_At_Screen(const std::string& left, const std::string& top)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        throw std::runtime_error("cannot open the X display");
    ::Window root = 0;
    ::Window child = 0;
    int x = 0;
    int y = 0;
    int window_x = 0;
    int window_y = 0;
    unsigned int buttons = 0;
    const bool there =
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &window_x, &window_y, &buttons) &&
        std::to_string(x) == left && std::to_string(y) == top;
    XCloseDisplay(display);
    if (there)
        Run({"xdotool", "click", "1"});
    else
        Run({"xdotool", "mousemove", "--sync", left, top, "click", "1"});
}

void Click_At(Window_Id window, double design_left, double design_top)
{
    Bring_To_Front(window);
    const Screen_Rect frame = Window_Geometry(window);
    const double scale = Display_Scale();
    Click_At_Screen(Number(frame.left + design_left * scale), Number(frame.top + design_top * scale));
}

void Click(Window_Id window, const Design_Rect& control)
{
    Click_At(window, control.left + control.width / 2, control.top + control.height / 2);
}

void Type_Text(const std::string& text)
{
    Run({"xdotool", "type", "--delay", "30", "--", text});
}

void Type_Into(Window_Id window, const Design_Rect& edit, const std::string& text)
{
    Click(window, edit);
    Press_Keys("ctrl+a");
    Type_Text(text);
}

void Press_Keys(const std::string& keys)
{
    Run({"xdotool", "key", "--delay", "30", keys});
}

void Move_Window(Window_Id window, int left, int top)
{
    Run({"xdotool", "windowmove", "--sync", std::to_string(window), std::to_string(left), std::to_string(top)});
}

void Drag_Title_Bar(Window_Id window, int right, int down)
{
    const Frame_Extents frame = Frame_Extents_Of(window);
    if (frame.top == 0)
        throw std::runtime_error("the window has no title bar to drag");
    const Screen_Rect outer = Frame_Geometry(window);
    const int left = outer.left + outer.width / 3;
    const int top = outer.top + frame.top / 2;
    Run({"xdotool", "mousemove", "--sync", Number(left), Number(top), "mousedown", "1"});
    // In steps, as a hand moves: the window manager starts a move only once
    // the pointer has left the spot pressed.
    for (int step = 1; step <= 4; ++step)
        Run({"xdotool", "mousemove", "--sync", Number(left + right * step / 4), Number(top + down * step / 4)});
    Run({"xdotool", "mouseup", "1"});
}

void Close_Window(Window_Id window)
{
    const Frame_Extents frame = Frame_Extents_Of(window);
    if (frame.top > 0) {
        // The close button ends openbox's title bar, a square as high as
        // the title bar inside the frame's right edge.
        const Screen_Rect outer = Frame_Geometry(window);
        const int middle = frame.top / 2;
        Click_At_Screen(std::to_string(outer.left + outer.width - frame.right - middle),
                        std::to_string(outer.top + middle));
        return;
    }
    // No frame, no window manager: send what it would send.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        throw std::runtime_error("cannot open the X display");
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &message);
    XSync(display, False);
    XCloseDisplay(display);
}

std::optional<std::string> Read_Clipboard()
{
    // An owner that does not answer would keep xclip waiting for ever; an
    // empty clipboard is no error worth a message.
    int status = 0;
    std::string text = Run({"sh", "-c", "exec timeout 10 xclip -selection clipboard -o 2>/dev/null"}, &status);
    if (status != 0)
        return std::nullopt;
    return text;
}

Pixels Grab(const Screen_Rect& area)
{
    const std::string geometry = std::to_string(area.width) + "x" + std::to_string(area.height) + "+" +
        std::to_string(area.left) + "+" + std::to_string(area.top);
    const std::string bytes =
        Run({"import", "-silent", "-window", "root", "-crop", geometry, "+repage", "-depth", "8", "rgb:-"});
    if (bytes.size() != static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) * 3)
        throw std::runtime_error("import gave " + std::to_string(bytes.size()) + " bytes for " + geometry);
    return {area.width, area.height, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

Window_Event_Watcher::Window_Event_Watcher()
    : xev_(std::make_unique<Child_Process>(std::vector<std::string>{"xev", "-root", "-event", "substructure"}))
{
    reader_ = std::thread([this] { Read_Report(); });
    // xev says nothing until something happens, so it is known to be
    // listening once a window of our own shows up in its report: xclip makes
    // one even when it finds nothing to paste.
    for (int attempt = 0; attempt < 100; ++attempt) {
        Read_Clipboard();
        std::this_thread::sleep_for(100ms);
        if (!Events().empty())
            return;
    }
    stopping_ = true;
    reader_.join();
    throw std::runtime_error("xev reports nothing");
}

Window_Event_Watcher::~Window_Event_Watcher()
{
    stopping_ = true;
    if (reader_.joinable())
        reader_.join();
}

std::vector<Window_Event> Window_Event_Watcher::Events() const
{
    std::lock_guard lock(mutex_);
    return events_;
}

void Window_Event_Watcher::Read_Report()
{
    // xev writes an event as a first line naming its kind and a second naming
    // the window it is about. Events that a client sent (synthetic) are not
    // the server's own account and are left out. A window manager puts each
    // window into a frame of its own, which the root then sees mapped and
    // unmapped in the window's stead.
    std::map<Window_Id, Window_Id> window_in_frame;
    std::string pending_kind;
    while (!stopping_) {
        const auto line = xev_->Read_Line(100ms);
        if (!line) {
            if (!xev_->Running())
                break;
            continue;
        }
        if (line->find(" event, serial ") != std::string::npos) {
            const bool from_server = line->find("synthetic NO") != std::string::npos;
            pending_kind = from_server ? line->substr(0, line->find(' ')) : "";
            continue;
        }
        if (pending_kind.empty())
            continue;
        const std::string kind = pending_kind;
        pending_kind.clear();
        const auto at = line->find("window 0x");
        if (at == std::string::npos)
            continue;
        Window_Id window = std::stoul(line->substr(at + 7), nullptr, 16);
        if (kind == "ReparentNotify") {
            const auto parent = line->find("parent 0x");
            if (parent != std::string::npos)
                window_in_frame[std::stoul(line->substr(parent + 7), nullptr, 16)] = window;
            continue;
        }
        if (const auto framed = window_in_frame.find(window); framed != window_in_frame.end())
            window = framed->second;
        Window_Event event{Window_Event::Kind::Created, window, std::chrono::steady_clock::now()};
        if (kind == "MapNotify")
            event.kind = Window_Event::Kind::Mapped;
        else if (kind == "UnmapNotify")
            event.kind = Window_Event::Kind::Unmapped;
        else if (kind != "CreateNotify")
            continue;
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
}
