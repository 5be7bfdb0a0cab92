// The window's command line: what a script or a rack PC's start-up runs.
#include <gtest/gtest.h>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"
#include "tests/support/child_process.h"

namespace {

using namespace std::chrono_literals;

// Run where there is no display at all.
std::string Without_Display(const std::string& option, int& status)
{
    // env takes both display variables out of the child's environment, and xcb makes Qt use X11,
    // which cannot start without a display. An option answered only after Qt's start would
    // therefore fail here.
    return Run_Command({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb", OSCAREL_BINARY, option},
                       &status);
}

TEST(Command_Line, Help_Lists_The_Options_Without_A_Display)
{
    // Starts at a value that the check for 0 refuses, so a status that is never filled in cannot
    // pass.
    int status = -1;
    const std::string usage = Without_Display("--help", status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(usage.starts_with("usage: oscarel")) << usage;
    for (const char* option : {"--scpi [ADDRESS:]PORT", "--metrics [ADDRESS:]PORT", "--connect", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option << " is missing from:\n" << usage;
}

TEST(Command_Line, Version_Without_A_Display)
{
    int status = -1;
    const std::string version = Without_Display("--version", status);
    EXPECT_EQ(status, 0);
    // The literals join at compile time, so OSCAREL_VERSION has to be a string literal; the line
    // end after it refuses a longer version that merely starts the same.
    EXPECT_TRUE(version.starts_with("oscarel " OSCAREL_VERSION "\n")) << version;
}

// A bench that starts the window at boot: it connects by itself once the
// splash has gone, to the port the settings file names.
TEST(Command_Line, Connect_Reads_The_Meter_Without_A_Click)
{
    const std::string directory = Make_Working_Directory();
    Meter_Stand_In meter(directory + "/meter", {"--rate", "20", "--fixed", "--count", "16000"});
    Peer_Stand_In peer(directory + "/peer");
    // Has to be on disk before the program starts: --connect takes the port from it, and nothing
    // is typed in this test.
    Write_File(directory + "/saved_settings.cfg", Settings(meter.Path(), peer.Path(), 78, 67));
    Oscarel_Run run(directory, {}, {"--connect"});
    run.Wait_Until_Started(false);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The loop also ends when the 30 s are over, so the port is looked at once more below.
    while (!run.Holds_Open(meter.Device()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(run.Holds_Open(meter.Device())) << "the meter's port is not opened";
    EXPECT_TRUE(run.Windows(Message_Box_Title).empty()) << "a box came up";

    Click(run.Main_Window(), Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

TEST(Command_Line, Connect_To_A_Missing_Device_Says_So_As_The_Button_Does)
{
    const std::string directory = Make_Working_Directory();
    // The directory is fresh and nothing creates this name in it, so opening the port must fail.
    Write_File(directory + "/saved_settings.cfg", Settings(directory + "/no-such-meter", "", 78, 67));
    Oscarel_Run run(directory, {}, {"--connect"});
    run.Wait_Until_Started(false);
    EXPECT_EQ(Message_Box_Text(run), "Error! Serial port is unavailable or not present. Verify port naming.");
    Answer_Message_Box(run);

    Click(run.Main_Window(), Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

}  // namespace
