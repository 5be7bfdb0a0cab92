// What the two port boxes refuse: a path with a line break, which the
// settings file could not keep, and as the transfer port, the meter's own
// device or anything that is not a terminal.
#include <gtest/gtest.h>

#include <thread>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"

namespace {

using namespace std::chrono_literals;

// The tests compare the whole text of the box for equality, so a change of wording in the program
// has to be made here too.
const std::string Transfer_Port_Message =
    "Error! Data Transfer Serial port is unavailable or not present. Verify port naming.";
const std::string Line_Break_Message = "Error! A serial port name cannot hold a line break.";

// Asks stty and not the program, so the test sees the speed the line really has. If stty prints
// nothing, the result is an empty string, which fails the comparison with "115200".
std::string Line_Speed(const std::string& device)
{
    std::string speed = Run_Command({"stty", "-F", device, "speed"});
    // Turns "115200\n" into "115200"; emptiness is tested first because back() on an empty string
    // is undefined.
    while (!speed.empty() && (speed.back() == '\n' || speed.back() == '\r'))
        speed.pop_back();
    return speed;
}

TEST(Port_Box, The_Transfer_Port_Refuses_The_Meter_And_What_Is_No_Terminal)
{
    Meter_Session session({"--rate", "10"},
                          [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
    auto& [directory, meter, run, main_window] = session;
    run.Connect(meter.Device());
    // The same check after the loop proves something only if the line had this speed beforehand.
    ASSERT_EQ(Line_Speed(meter.Device()), "115200");
    Write_File(directory + "/plain.txt", "");
    const Window_Id output_window = Show_Output_Window(run);

    for (const std::string& path : {meter.Path(), meter.Device(), directory + "/plain.txt", std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        Type_Into(output_window, Output_Window::Data_Transfer_Serial_Port_Edit, path);
        Click(output_window, Output_Window::Send_Data_CheckBox_Tick);
        EXPECT_EQ(Message_Box_Text(run, 10s), Transfer_Port_Message);
        Answer_Message_Box(run);
    }
    EXPECT_EQ(Line_Speed(meter.Device()), "115200") << "the meter's line was set up as the transfer port";

    Click(output_window, Output_Window::Accept_Button);
    // The main window is disabled while the output window is open, so Exit is clicked only once
    // that has gone.
    ASSERT_TRUE(run.Wait_Until_No_Window(Output_Window::Title, 10s));
    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

// A path copied with its line end and pasted: refused with a message, the
// box as it was, and Exit writes a settings file that reads back.
TEST(Port_Box, A_Pasted_Line_Break_Is_Refused)
{
    Meter_Session session({"--rate", "10"}, [](const std::string& meter_port) {
        // A path that is not empty lets the last check tell a box left as it was from one that was
        // cleared.
        return Settings(meter_port, "/nowhere/transfer", 78, 67);
    });
    auto& [directory, meter, run, main_window] = session;

    Click(main_window, Main_Window::Serial_Port_Edit);
    // With all the text selected, an accepted paste would replace the meter's path and show up in
    // the saved file.
    Press_Keys("ctrl+a");
    Paste_Text("/dev/ttyUSB0\n");
    EXPECT_EQ(Message_Box_Text(run, 10s), Line_Break_Message);
    Answer_Message_Box(run);

    const Window_Id output_window = Show_Output_Window(run);
    Click(output_window, Output_Window::Data_Transfer_Serial_Port_Edit);
    Press_Keys("ctrl+a");
    Paste_Text("/dev/ttyUSB1\r\n");
    EXPECT_EQ(Message_Box_Text(run, 10s), Line_Break_Message);
    Answer_Message_Box(run);
    Click(output_window, Output_Window::Accept_Button);
    ASSERT_TRUE(run.Wait_Until_No_Window(Output_Window::Title, 10s));

    Click(main_window, Main_Window::Exit_Button);
    ASSERT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
    // A line break taken into either path would give more than seven lines and shift those after
    // it. A missing file reads as "" and fails here too.
    EXPECT_EQ(Lines_Of_Text(Read_File(directory + "/saved_settings.cfg").value_or("")),
              (std::vector<std::string>{"0", "0", "0", meter.Path(), "/nowhere/transfer", "78", "67"}));
}

// Enter in the port box presses "Connect to 8920A".
TEST(Port_Box, Enter_In_The_Meter_Port_Connects)
{
    Meter_Session session({"--rate", "10"},
                          [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
    auto& [directory, meter, run, main_window] = session;
    Click(main_window, Main_Window::Serial_Port_Edit);
    Press_Keys("Return");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The key press does not wait for the port to open, so the test polls. The loop also ends at
    // the deadline, hence the second look below.
    while (!run.Holds_Open(meter.Device()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(run.Holds_Open(meter.Device())) << "Enter in the port box did not connect";
    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

}  // namespace
