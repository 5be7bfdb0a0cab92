#include "tests/binary/oscarel_run.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/binary/controls.h"
#include "tests/support/temporary_directory.h"

namespace {

using namespace std::chrono_literals;

// Start-up pauses 2 s on its own; a loaded machine may add a good deal.
constexpr auto Start_Up_Limit = 30s;

}  // namespace

namespace {

// Looks at the outcome once every test has run, while the test framework
// is still there to ask.
class Working_Directories : public testing::Environment {
public:
    void TearDown() override
    {
        const bool failed = testing::UnitTest::GetInstance()->Failed();
        for (const std::string& directory : made_) {
            if (failed) {
                std::fprintf(stderr, "working directory left in %s\n", directory.c_str());
                continue;
            }
            std::error_code ignored;
            std::filesystem::remove_all(directory, ignored);
        }
    }
    void Add(const std::string& directory) { made_.push_back(directory); }

private:
    std::vector<std::string> made_;
};

Working_Directories* const Made_Directories = [] {
    auto* directories = new Working_Directories;
    testing::AddGlobalTestEnvironment(directories);
    return directories;
}();

}  // namespace

std::string Make_Working_Directory()
{
    const std::string directory = Make_Fresh_Directory("oscarel-binary");
    Made_Directories->Add(directory);
    return directory;
}

Lamp_Look Look_Of_Lamp(Window_Id main_window, const Design_Rect& lamp)
{
    // Two design pixels in from every side keep the bezel's outline, drawn
    // in the dim colour just below the lamps, out of the picture.
    const Design_Rect inside{lamp.left + 2, lamp.top + 2, lamp.width - 4, lamp.height - 4};
    const Pixels pixels = Grab(On_Screen(main_window, inside));
    // Letters are drawn with smoothed edges; the lamp colour itself shows in
    // the middle of their strokes.
    constexpr int Enough = 5;
    const int lit = pixels.Count(Lamp_Lit);
    const int dim = pixels.Count(Lamp_Dim);
    if (lit >= Enough && dim == 0)
        return Lamp_Look::Lit;
    if (dim >= Enough && lit == 0)
        return Lamp_Look::Dim;
    return Lamp_Look::Neither;
}

namespace {

// Runs before the program starts (a member initialiser of Oscarel_Run).
std::vector<std::string> Command_Line(std::vector<std::string> launcher, const std::vector<std::string>& arguments)
{
    Hold_Display();
    launcher.push_back(OSCAREL_BINARY);
    launcher.insert(launcher.end(), arguments.begin(), arguments.end());
    return launcher;
}

}  // namespace

Oscarel_Run::Oscarel_Run(const std::string& directory, const std::vector<std::string>& launcher,
                         const std::vector<std::string>& arguments)
    : process_(Command_Line(launcher, arguments), directory)
{
}

Window_Id Oscarel_Run::Wait_Until_Started(bool settings_message)
{
    // The main window appears while the splash is up, so once it is there
    // the splash has been shown and its going means start-up is over.
    const auto deadline = std::chrono::steady_clock::now() + Start_Up_Limit;
    for (;;) {
        const std::vector<Window_Id> windows = Windows(Main_Window::Title);
        if (!windows.empty()) {
            main_window_ = windows.front();
            break;
        }
        if (const auto status = process_.Wait(0ms))
            throw std::runtime_error("the program ended during start-up with status " + std::to_string(*status));
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("no main window");
        std::this_thread::sleep_for(50ms);
    }
    if (!Wait_Until_No_Window(Splash_Window::Title, Start_Up_Limit))
        throw std::runtime_error("the splash stays");
    if (settings_message) {
        const auto box = Wait_For_Window(Message_Box_Title, Start_Up_Limit);
        if (!box)
            throw std::runtime_error("no message about the settings file");
        Press_Keys("Return");
        if (!Wait_Until_No_Window(Message_Box_Title, 10s))
            throw std::runtime_error("the settings message stays after Return");
    }
    Settled_Geometry(main_window_);
    return main_window_;
}

Window_Id Oscarel_Run::Open_Window(const Design_Rect& button, const std::string& title) const
{
    Click(main_window_, button);
    const auto window = Wait_For_Window(title, 20s);
    if (!window)
        throw std::runtime_error("the window \"" + title + "\" does not open");
    Settled_Geometry(*window);
    return *window;
}

void Oscarel_Run::Connect(const std::string& device)
{
    Click(main_window_, Main_Window::Connect_Button);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!Holds_Open(device)) {
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("the program does not open " + device);
        std::this_thread::sleep_for(50ms);
    }
}

bool Oscarel_Run::Holds_Open(const std::string& device) const
{
    std::error_code error;
    const std::filesystem::path descriptors = "/proc/" + std::to_string(process_.Pid()) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target == device)
            return true;
    }
    return false;
}
