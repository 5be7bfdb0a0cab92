#include "tests/binary/x_session.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// The value of NAME in the NAME=VALUE lines of xdotool's --shell output.
int Shell_Value(const std::string& output, const std::string& name)
{
    const std::string key = name + "=";
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key, 0) == 0)
            return std::stoi(line.substr(key.size()));
    throw std::runtime_error("xdotool gave no " + name + " in: " + output);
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
    const std::string output = Run({"xdotool", "getwindowgeometry", "--shell", std::to_string(window)});
    return {Shell_Value(output, "X"), Shell_Value(output, "Y"), Shell_Value(output, "WIDTH"),
            Shell_Value(output, "HEIGHT")};
}

Screen_Rect Settled_Geometry(Window_Id window)
{
    Screen_Rect last = Window_Geometry(window);
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::this_thread::sleep_for(100ms);
        const Screen_Rect now = Window_Geometry(window);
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

void Click_At(Window_Id window, double design_left, double design_top)
{
    const Screen_Rect frame = Window_Geometry(window);
    const double scale = Display_Scale();
    Run({"xdotool", "mousemove", "--sync", Number(frame.left + design_left * scale),
         Number(frame.top + design_top * scale), "click", "1"});
}

void Click(Window_Id window, const Design_Rect& control)
{
    Click_At(window, control.left + control.width / 2, control.top + control.height / 2);
}

void Type_Text(const std::string& text)
{
    Run({"xdotool", "type", "--delay", "30", "--", text});
}

void Press_Keys(const std::string& keys)
{
    Run({"xdotool", "key", "--delay", "30", keys});
}

void Move_Window(Window_Id window, int left, int top)
{
    Run({"xdotool", "windowmove", "--sync", std::to_string(window), std::to_string(left), std::to_string(top)});
}

void Close_Window(Window_Id window)
{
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
    std::string text =
        Run({"sh", "-c", "exec timeout 10 xclip -selection clipboard -o 2>/dev/null"}, &status);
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
    // the server's own account and are left out.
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
        Window_Event event{Window_Event::Kind::Created, std::stoul(line->substr(at + 7), nullptr, 16),
                           std::chrono::steady_clock::now()};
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
