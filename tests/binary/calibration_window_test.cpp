// The calibration window at the desktop: how it ends.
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

}  // namespace
