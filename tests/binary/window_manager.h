#pragma once

#include <memory>
#include <string>

class Child_Process;

// The binary tests run under a window manager, as on a person's desktop:
// frames, focus and the title bar's close button take part. When the
// display has none, the test program starts openbox on it before the first
// test and stops it after the last.
bool Window_Manager_Running();

// A display of its own with no window manager, for the cases that must also
// hold there. While it lives, DISPLAY names it, so the program and the tools
// started meanwhile use it.
class Bare_Display {
public:
    // The screen's size as Xvfb takes it, "1280x1024".
    explicit Bare_Display(const std::string& size = "1280x1024");
    ~Bare_Display();

private:
    std::unique_ptr<Child_Process> server_;
    std::string previous_;
};

// A display of its own, of a given size, with openbox managing it: a
// smaller screen than the one the other tests use.
class Managed_Display {
public:
    explicit Managed_Display(const std::string& size);
    ~Managed_Display();

private:
    Bare_Display display_;
    std::unique_ptr<Child_Process> openbox_;
};
