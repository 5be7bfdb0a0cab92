// Start-up as seen on the screen: the splash before anything else, centred,
// gone two seconds after the main window came; the main window at its
// design place and size; the message about a missing settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/binary/controls.h"
#include "tests/binary/oscarel_run.h"
#include "tests/binary/x_session.h"

namespace {

using namespace std::chrono_literals;
using Kind = Window_Event::Kind;

// Index of the first event of that kind for that window, or -1.
int First(const std::vector<Window_Event>& events, Kind kind, Window_Id window)
{
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].kind == kind && events[i].window == window)
            return static_cast<int>(i);
    return -1;
}

// The window of that title among those the events tell of.
Window_Id Window_Titled(const std::vector<Window_Event>& events, const std::string& title)
{
    for (const Window_Event& event : events)
        if (event.kind == Kind::Created && Window_Title(event.window) == title)
            return event.window;
    return 0;
}

TEST(Start_Up, Splash_First_And_Centred_Then_The_Main_Window_And_The_Settings_Message)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under an X server, e.g. xvfb-run (scripts/test)";
    const std::string directory = Make_Working_Directory();
    Window_Event_Watcher watcher;
    Oscarel_Run run(directory);

    const auto box = run.Wait_For_Window(Message_Box_Title, 30s);
    ASSERT_TRUE(box) << "no message about the missing settings file";
    const std::vector<Window_Event> events = watcher.Events();
    const Window_Id splash = Window_Titled(events, Splash_Window::Title);
    const Window_Id main_window = Window_Titled(events, Main_Window::Title);
    ASSERT_NE(splash, 0u);
    ASSERT_NE(main_window, 0u);

    // The splash is on the screen before the main window exists at all.
    const int splash_mapped = First(events, Kind::Mapped, splash);
    const int main_created = First(events, Kind::Created, main_window);
    const int main_mapped = First(events, Kind::Mapped, main_window);
    const int splash_unmapped = First(events, Kind::Unmapped, splash);
    const int box_mapped = First(events, Kind::Mapped, *box);
    ASSERT_GE(splash_mapped, 0);
    ASSERT_GE(main_created, 0);
    ASSERT_GE(main_mapped, 0);
    ASSERT_GE(splash_unmapped, 0) << "the splash never went";
    ASSERT_GE(box_mapped, 0);
    EXPECT_LT(splash_mapped, main_created);
    EXPECT_LT(main_mapped, splash_unmapped);
    // The message comes once the splash has gone.
    EXPECT_LT(splash_unmapped, box_mapped);

    // How long the splash stayed is judged inside the program, where the
    // pause happens (the window tests); read here from xev's report it is
    // only shown, since this process may read the report late.
    const auto splash_time = events[splash_unmapped].seen - events[main_mapped].seen;
    std::printf("splash gone about %lld ms after the main window was shown\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(splash_time).count()));

    // Centred on the screen, at the size of its layout, and typed as a
    // splash so that a window manager gives it no border or taskbar entry.
    const Screen_Rect screen = Screen_Size();
    const Screen_Rect splash_place = Window_Geometry(splash);
    EXPECT_NEAR(splash_place.width, Scaled(Splash_Window::Client_Area.width), 1);
    EXPECT_NEAR(splash_place.height, Scaled(Splash_Window::Client_Area.height), 1);
    EXPECT_NEAR(splash_place.left, (screen.width - splash_place.width) / 2.0, 1);
    EXPECT_NEAR(splash_place.top, (screen.height - splash_place.height) / 2.0, 1);
    EXPECT_NE(Window_Property(splash, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_SPLASH"), std::string::npos);

    // With no settings file the main window stays at its design place.
    const Screen_Rect main_frame = Frame_Geometry(main_window);
    EXPECT_EQ(main_frame.left, 67);
    EXPECT_EQ(main_frame.top, 78);
    const Screen_Rect main_place = Window_Geometry(main_window);
    EXPECT_NEAR(main_place.width, Scaled(Main_Window::Client_Area.width), 1);
    EXPECT_NEAR(main_place.height, Scaled(Main_Window::Client_Area.height), 1);
    // A fixed size: the program asks for the same least and greatest size.
    const std::string size_hints = Window_Property(main_window, "WM_NORMAL_HINTS");
    const std::string size = std::to_string(main_place.width) + " by " + std::to_string(main_place.height);
    EXPECT_NE(size_hints.find("minimum size: " + size), std::string::npos) << size_hints;
    EXPECT_NE(size_hints.find("maximum size: " + size), std::string::npos) << size_hints;

    Press_Keys("Return");
    EXPECT_TRUE(run.Wait_Until_No_Window(Message_Box_Title, 10s)) << "Return does not answer the message";
    EXPECT_EQ(Look_Of_Lamp(main_window, Main_Window::Calibrated_Label), Lamp_Look::Dim);

    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

}  // namespace
