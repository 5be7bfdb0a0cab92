// Where the windows land: a dialog stays where the user drags it, and no
// window is placed off the screen, however small the screen or odd the
// saved place.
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

struct Saved_Place {
    const char* name;
    int top;
    int left;
};

void PrintTo(const Saved_Place& place, std::ostream* out)
{
    *out << place.name;
}

class Saved_Place_On_A_Small_Screen : public testing::TestWithParam<Saved_Place> {};

// The main window comes up whole on a 1024x600 screen, and Exit without a
// move keeps the place the file held, for the larger screen it came from.
TEST_P(Saved_Place_On_A_Small_Screen, Puts_The_Main_Window_On_The_Screen_And_Keeps_The_Saved_Lines)
{
    Managed_Display small("1024x600");
    const Saved_Place place = GetParam();
    Meter_Session session({"--rate", "10"}, [&](const std::string& meter_port) {
        return Settings(meter_port, "", place.top, place.left);
    });
    auto& [directory, meter, run, main_window] = session;
    Expect_On_Screen(Settled_Geometry(main_window));
    Click(main_window, Main_Window::Exit_Button);
    ASSERT_EQ(run.Wait_For_End(20s), std::optional<int>(0)) << "Exit cannot be reached";
    const auto lines = Lines_Of_Text(Read_File(directory + "/saved_settings.cfg").value_or(""));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[5], std::to_string(place.top));
    EXPECT_EQ(lines[6], std::to_string(place.left));
}

INSTANTIATE_TEST_SUITE_P(Window_Placement, Saved_Place_On_A_Small_Screen,
                         testing::Values(Saved_Place{"Saved_On_A_Larger_Screen", 500, 900},
                                         Saved_Place{"Far_Right", 78, 5000}, Saved_Place{"Above_The_Top", -400, 67}),
                         [](const testing::TestParamInfo<Saved_Place>& info) { return info.param.name; });

}  // namespace
