// A second copy of the program started by mistake: in the same folder it
// would share the settings and the data file, on the same meter it would
// take half of the records.
#include <gtest/gtest.h>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"

namespace {

using namespace std::chrono_literals;

TEST(Second_Copy, In_The_Same_Folder_Says_So_And_Ends)
{
    Meter_Session session({"--rate", "10"},
                          [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
    auto& [directory, meter, run, main_window] = session;
    Oscarel_Run second(directory);
    EXPECT_EQ(Message_Box_Text(second), "Error! Oscarel already runs in this folder.");
    Answer_Message_Box(second);
    const auto status = second.Wait_For_End(20s);
    ASSERT_TRUE(status) << "the second copy goes on";
    EXPECT_NE(*status, 0);
    EXPECT_TRUE(second.Windows(Main_Window::Title).empty());

    // The first goes on as before.
    run.Connect(meter.Device());
    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

// In another folder, with the meter's port in its settings: Connect is
// refused while the first copy holds the port.
TEST(Second_Copy, Cannot_Open_A_Meter_Already_Open)
{
    Meter_Session session({"--rate", "10"},
                          [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
    auto& [directory, meter, run, main_window] = session;
    run.Connect(meter.Device());

    const std::string other = Make_Working_Directory();
    Write_File(other + "/saved_settings.cfg", Settings(meter.Path(), "", 130, 600));
    Oscarel_Run second(other);
    const Window_Id second_window = second.Wait_Until_Started(false);
    Click(second_window, Main_Window::Connect_Button);
    EXPECT_EQ(Message_Box_Text(second), "Error! The meter's serial port is already open in another program.");
    Answer_Message_Box(second);
    EXPECT_FALSE(second.Holds_Open(meter.Device()));

    Click(second_window, Main_Window::Exit_Button);
    EXPECT_EQ(second.Wait_For_End(20s), std::optional<int>(0));
    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

}  // namespace
