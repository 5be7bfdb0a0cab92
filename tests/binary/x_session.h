#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/design_layout.h"

// Another client of the X display that the program under test runs on. It
// sees and drives that program only as a person at the screen would: it
// finds windows by their titles, points and clicks with xdotool, types, reads
// the clipboard with xclip and looks at the screen through ImageMagick's
// import. Nothing here knows how the program is built.

using Window_Id = unsigned long;

struct Screen_Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A rectangle as a window's layout gives it: pixels at 87 per inch, relative
// to the window's client area.
struct Design_Rect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    constexpr Design_Rect() = default;
    constexpr Design_Rect(double left_, double top_, double width_, double height_)
        : left(left_),
          top(top_),
          width(width_),
          height(height_)
    {
    }
    // A control's rectangle as the window's own layout table gives it.
    constexpr Design_Rect(const Design_Box& box) : Design_Rect(box.left, box.top, box.width, box.height) {}
};

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// Part of the screen as it was when grabbed.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // row by row, three bytes a pixel

    int Count(Rgb colour) const;
};

// An X server resets itself when its last client leaves, and refuses
// connections while it does; a program started at that moment cannot open
// its display. Holding a connection of our own from the first test on keeps
// the server from ever reaching that point. Waits for the display if it is
// just resetting.
void Hold_Display();

// The ratio by which layouts are scaled on this display: its density, as
// the X server reports it, over the design density of 87 pixels per inch.
double Display_Scale();
int Scaled(double design_pixels);
Screen_Rect Screen_Size();

// Viewable windows whose title is exactly `title` (xdotool's own search
// ignores case, and "Oscarel" and "oscarel" are different windows here),
// of the process `pid` when it is given.
std::vector<Window_Id> Find_Windows(const std::string& title, int pid = 0);
std::optional<Window_Id> Wait_For_Window(const std::string& title, std::chrono::milliseconds timeout, int pid = 0);
// True once no viewable window has the title.
bool Wait_Until_No_Window(const std::string& title, std::chrono::milliseconds timeout, int pid = 0);
// Titles of all viewable windows, for failure messages.
std::vector<std::string> Viewable_Window_Titles();
// "" for a window that is not there (any more).
std::string Window_Title(Window_Id window);
// Where the window's client area lies on the screen.
Screen_Rect Window_Geometry(Window_Id window);
// How far the window manager's frame reaches out from the client area on
// each side (all 0 with no window manager).
struct Frame_Extents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};
Frame_Extents Frame_Extents_Of(Window_Id window);
// The window with its frame: where a person sees it, and the corner that
// the program keeps as its place.
Screen_Rect Frame_Geometry(Window_Id window);
// The frame's geometry once two readings a little apart agree.
Screen_Rect Settled_Geometry(Window_Id window);
// A window property as xprop prints it, "" when it is not set.
std::string Window_Property(Window_Id window, const std::string& property);

// Where a control of the window lies on the screen.
Screen_Rect On_Screen(Window_Id window, const Design_Rect& control);
void Click(Window_Id window, const Design_Rect& control);
void Click_At(Window_Id window, double design_left, double design_top);
// Clicks into the edit box and replaces its text.
void Type_Into(Window_Id window, const Design_Rect& edit, const std::string& text);
// Types into whatever has the keyboard focus.
void Type_Text(const std::string& text);
// xdotool key names: "Return", "Tab", "ctrl+a", ...
void Press_Keys(const std::string& keys);
// As when the user drags the window to a new place: its frame's corner goes
// there.
void Move_Window(Window_Id window, int left, int top);
// Drags the window by its title bar with the mouse, by that many pixels.
void Drag_Title_Bar(Window_Id window, int right, int down);
// As when the user presses the close button on the window's title bar, or,
// with no window manager, what one would send then: the WM_DELETE_WINDOW
// message of the WM_PROTOCOLS protocol.
void Close_Window(Window_Id window);

// The clipboard selection as another application pastes it; nothing when no
// application offers it or the owner does not answer.
std::optional<std::string> Read_Clipboard();

Pixels Grab(const Screen_Rect& area);

// Windows being created, mapped and unmapped, in the order the X server
// reports them, read from xev watching the root window.
struct Window_Event {
    enum class Kind { Created, Mapped, Unmapped } kind;
    Window_Id window = 0;
    std::chrono::steady_clock::time_point seen;
};

class Child_Process;

// Reads xev's report as it comes, so that the times are those at which the
// server sent the events, give or take the scheduling of this process.
class Window_Event_Watcher {
public:
    Window_Event_Watcher();
    ~Window_Event_Watcher();
    std::vector<Window_Event> Events() const;

private:
    void Read_Report();

    std::unique_ptr<Child_Process> xev_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<Window_Event> events_;
    std::thread reader_;
};
