// Where the dialogs land: where the user drags them, and on the screen,
// however small.
#include <gtest/gtest.h>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"
#include "tests/binary/window_manager.h"

namespace {

using namespace std::chrono_literals;

std::string Screen_Text(const Screen_Rect& rect)
{
    return std::to_string(rect.width) + "x" + std::to_string(rect.height) + " at " + std::to_string(rect.left) + "," +
        std::to_string(rect.top);
}

// The whole frame, title bar included, on the screen.
void Expect_On_Screen(const Screen_Rect& frame)
{
    const Screen_Rect screen = Screen_Size();
    EXPECT_TRUE(frame.left >= 0 && frame.top >= 0 && frame.left + frame.width <= screen.width &&
                frame.top + frame.height <= screen.height)
        << "the frame " << Screen_Text(frame) << " is not inside the screen " << Screen_Text(screen);
}

// Dropped at a new place by its title bar, the dialog stays there when the
// window manager hands it the focus at the end of the drag.
TEST(Window_Placement, A_Dragged_Dialog_Stays_Where_It_Is_Dropped)
{
    Meter_Session session({"--rate", "10"},
                          [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
    auto& [directory, meter, run, main_window] = session;
    const Window_Id output_window = Show_Output_Window(run);
    const Screen_Rect before = Settled_Geometry(output_window);
    Drag_Title_Bar(output_window, 120, -90);
    // Over to the main window and back: the dialog is activated again.
    for (const Window_Id window : {main_window, output_window})
        Run_Command({"xdotool", "windowactivate", "--sync", std::to_string(window)});
    const Screen_Rect after = Settled_Geometry(output_window);
    EXPECT_EQ(after.left, before.left + 120);
    EXPECT_EQ(after.top, before.top - 90);

    Click(output_window, Output_Window::Accept_Button);
    ASSERT_TRUE(run.Wait_Until_No_Window(Output_Window::Title, 10s));
    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

// On a 1366x768 screen the output window's design place, below the main
// window, would cut off its Accept button.
TEST(Window_Placement, The_Output_Window_Fits_A_Small_Screen)
{
    Managed_Display small("1366x768");
    Meter_Session session({"--rate", "10"},
                          [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
    auto& [directory, meter, run, main_window] = session;
    const Window_Id output_window = Show_Output_Window(run);
    Expect_On_Screen(Settled_Geometry(output_window));
    Click(output_window, Output_Window::Accept_Button);
    ASSERT_TRUE(run.Wait_Until_No_Window(Output_Window::Title, 10s)) << "Accept cannot be reached";
    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

}  // namespace
