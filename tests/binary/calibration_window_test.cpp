// The calibration window at the desktop: how it ends, and how a waiting
// capture shows.
#include <gtest/gtest.h>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"

namespace {

using namespace std::chrono_literals;

Meter_Session Connected_Session()
{
    return Meter_Session({"--rate", "10", "--fixed", "--count", "16000"},
                         [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
}

void Exit(Oscarel_Run& run)
{
    Click(run.Main_Window(), Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

// Minimised while the calibration window is open, the main window comes back
// when that window is closed, as it does when the output window is.
TEST(Calibration_Window, Closing_It_Brings_Back_A_Minimised_Main_Window)
{
    Meter_Session session = Connected_Session();
    auto& [directory, meter, run, main_window] = session;
    run.Connect(meter.Device());
    const Window_Id calibration_window = run.Open_Window(Main_Window::Calibrate_Button, Calibration_Window::Title);
    Run_Command({"xdotool", "windowminimize", "--sync", std::to_string(main_window)});
    ASSERT_TRUE(run.Wait_Until_No_Window(Main_Window::Title, 10s)) << "the main window was not minimised";
    Close_Window(calibration_window);
    ASSERT_TRUE(run.Wait_Until_No_Window(Calibration_Window::Title, 10s));
    ASSERT_TRUE(run.Wait_For_Window(Main_Window::Title, 10s)) << "nothing of the program is on the screen";
    Settled_Geometry(main_window);
    Exit(run);
}

// Escape closes it as its close button does.
TEST(Calibration_Window, Escape_Closes_It)
{
    Meter_Session session = Connected_Session();
    auto& [directory, meter, run, main_window] = session;
    run.Connect(meter.Device());
    const Window_Id calibration_window = run.Open_Window(Main_Window::Calibrate_Button, Calibration_Window::Title);
    Click(calibration_window, Calibration_Window::Low_Display_Point_Edit);
    Press_Keys("Escape");
    EXPECT_TRUE(run.Wait_Until_No_Window(Calibration_Window::Title, 10s)) << "Escape left the window open";
    Exit(run);
}

bool Same(const Pixels& a, const Pixels& b)
{
    return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

// The capture's button stays down while it waits, when the focus moves on
// to the reading box; it comes up with its record.
TEST(Calibration_Window, A_Waiting_Capture_Stays_Down_When_The_Focus_Moves)
{
    Meter_Session session = Connected_Session();
    auto& [directory, meter, run, main_window] = session;
    run.Connect(meter.Device());
    const Window_Id calibration_window = run.Open_Window(Main_Window::Calibrate_Button, Calibration_Window::Title);
    const Screen_Rect button = On_Screen(calibration_window, Calibration_Window::Capture_Low_Button);
    meter.Quiet();

    // The reading box focused and the pointer in it; then copied, so that
    // the copy is known to come after everything before it was handled.
    const auto focus_reading_box = [&](const std::string& text) {
        Type_Into(calibration_window, Calibration_Window::Low_Display_Point_Edit, text);
        Press_Keys("ctrl+a");
        Press_Keys("ctrl+c");
        return Clipboard_Once([&](const std::string& copied) { return copied == text; }).has_value();
    };
    ASSERT_TRUE(focus_reading_box("0.1"));
    const Pixels up = Grab(button);

    Click(calibration_window, Calibration_Window::Capture_Low_Button);
    ASSERT_TRUE(focus_reading_box("0.2"));
    EXPECT_FALSE(Same(Grab(button), up)) << "the waiting capture's button popped up";

    meter.Command("raw 1000,4\\r\\n");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!Same(Grab(button), up))
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the button stays down after its record";
    Close_Window(calibration_window);
    ASSERT_TRUE(run.Wait_Until_No_Window(Calibration_Window::Title, 10s));
    Exit(run);
}

}  // namespace
