#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/binary/x_session.h"
#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/text_lines.h"

// A fresh, empty working directory for one test. It is removed when the
// test program ends, unless a test failed: then it is left for a look.
std::string Make_Working_Directory();

enum class Lamp_Look { Lit, Dim, Neither };
inline void PrintTo(Lamp_Look look, std::ostream* out)
{
    *out << (look == Lamp_Look::Lit ? "lit" : look == Lamp_Look::Dim ? "dim" : "neither lit nor dim");
}
// How a lamp of the main window looks on the screen right now.
Lamp_Look Look_Of_Lamp(Window_Id main_window, const Design_Rect& lamp);

// The real oscarel, started in a working directory of its own.
class Oscarel_Run {
public:
    // `launcher` comes before the program on its command line: a tool that
    // sets its environment or limits and then runs it in the same process.
    // `arguments` come after it.
    explicit Oscarel_Run(const std::string& directory, const std::vector<std::string>& launcher = {},
                         const std::vector<std::string>& arguments = {});

    // Waits until start-up is over: the main window shown and the splash
    // gone, and, when `settings_message` is set, the box saying that the
    // settings could not be read has come and been answered with Return.
    // Returns the main window.
    Window_Id Wait_Until_Started(bool settings_message);
    Window_Id Main_Window() const { return main_window_; }

    // The program's own viewable windows of that title: another program on
    // the display may show windows of the same name.
    std::vector<Window_Id> Windows(const std::string& title) const { return Find_Windows(title, Pid()); }
    std::optional<Window_Id> Wait_For_Window(const std::string& title, std::chrono::milliseconds timeout) const
    {
        return ::Wait_For_Window(title, timeout, Pid());
    }
    bool Wait_Until_No_Window(const std::string& title, std::chrono::milliseconds timeout) const
    {
        return ::Wait_Until_No_Window(title, timeout, Pid());
    }

    // Presses the main window's button and returns the window it opens.
    Window_Id Open_Window(const Design_Rect& button, const std::string& title) const;

    // Presses "Connect to 8920A" and waits until the program holds the
    // device open.
    void Connect(const std::string& device);
    bool Holds_Open(const std::string& device) const;

    std::optional<int> Wait_For_End(std::chrono::milliseconds timeout) { return process_.Wait(timeout); }
    int Pid() const { return process_.Pid(); }

private:
    Child_Process process_;
    Window_Id main_window_ = 0;
};
