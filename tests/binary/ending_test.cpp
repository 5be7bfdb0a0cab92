// Leaving the program while it reads the meter, by the Exit button and by
// the window's close box: status 0, the settings written, at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

#include "tests/binary/controls.h"
#include "tests/binary/oscarel_run.h"
#include "tests/binary/x_session.h"
#include "tests/support/stand_ins.h"

namespace {

using namespace std::chrono_literals;

enum class Ending { Exit_Button, Close_Box };

std::string Name_Of(Ending ending)
{
    return ending == Ending::Exit_Button ? "Exit_Button" : "Close_Box";
}

void PrintTo(Ending ending, std::ostream* out)
{
    *out << Name_Of(ending);
}

class Ending_While_Connected : public testing::TestWithParam<Ending> {};

TEST_P(Ending_While_Connected, Saves_The_Settings_And_Ends_With_Status_0)
{
    const std::string directory = Make_Working_Directory();
    Meter_Stand_In meter(directory + "/meter", {"--rate", "10"});
    Oscarel_Run run(directory);
    const Window_Id main_window = run.Wait_Until_Started(true);

    Click(main_window, Main_Window::Serial_Port_Edit);
    Press_Keys("ctrl+a");
    Type_Text(meter.Path());
    run.Connect(meter.Device());
    // The user has put the window elsewhere; that place is saved.
    Move_Window(main_window, 240, 130);
    const Screen_Rect place = Settled_Geometry(main_window);
    ASSERT_EQ(place.left, 240);
    ASSERT_EQ(place.top, 130);

    const auto asked = std::chrono::steady_clock::now();
    if (GetParam() == Ending::Exit_Button)
        Click(main_window, Main_Window::Exit_Button);
    else
        Close_Window(main_window);
    const auto status = run.Wait_For_End(30s);
    const auto took = std::chrono::steady_clock::now() - asked;
    ASSERT_EQ(status, std::optional<int>(0));
    // Records come every 100 ms and the request waits for the next one; the
    // bound only catches a program that hangs on its way out.
    EXPECT_LT(took, 5s);
    std::printf("ended %lld ms after the request\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));

    const auto settings = Read_File(directory + "/saved_settings.cfg");
    ASSERT_TRUE(settings) << "no settings file written";
    ASSERT_FALSE(settings->empty());
    EXPECT_EQ(settings->back(), '\n');
    // No calibration, the typed meter port, no transfer port, top then left.
    EXPECT_EQ(Lines_Of_Text(*settings), (std::vector<std::string>{"0", "0", "0", meter.Path(), "", "130", "240"}));
}

INSTANTIATE_TEST_SUITE_P(Binary, Ending_While_Connected, testing::Values(Ending::Exit_Button, Ending::Close_Box),
                         [](const testing::TestParamInfo<Ending>& info) { return Name_Of(info.param); });

}  // namespace
