// Records that pile up while the passes wait (a modal dialog up for a
// while) arrive as one chunk: the newest of them is the reading of now.
#include <gtest/gtest.h>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"

namespace {

using namespace std::chrono_literals;

TEST(Backlog, The_Newest_Of_The_Records_Held_Back_Is_Taken)
{
    Meter_Session session({"--rate", "10", "--fixed", "--count", "16000"},
                          [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
    auto& [directory, meter, run, main_window] = session;
    run.Connect(meter.Device());
    Window_Id output_window = Show_Output_Window(run);
    Click(output_window, Output_Window::Send_Data_to_Clipboard_CheckBox_Tick);
    Click(output_window, Output_Window::Accept_Button);
    ASSERT_TRUE(Clipboard_Once([](const std::string& text) { return Is_Record_Of_Count(text, "16000"); }));
    meter.Quiet();
    output_window = Show_Output_Window(run);

    // The file dialog holds the passes while three records come.
    Click(output_window, Output_Window::File_Select_Button);
    ASSERT_TRUE(run.Wait_For_Window(Output_Window::File_Dialog_Title, 20s)) << "no file dialog";
    for (const char* record : {"raw 1000,4\\r\\n", "raw 2000,4\\r\\n", "raw 3000,4\\r\\n"})
        meter.Command(record);
    Press_Keys("Escape");
    ASSERT_TRUE(run.Wait_Until_No_Window(Output_Window::File_Dialog_Title, 10s));

    const auto taken = Clipboard_Once([](const std::string& text) {
        return Is_Record_Of_Count(text, "1000") || Is_Record_Of_Count(text, "2000") || Is_Record_Of_Count(text, "3000");
    });
    ASSERT_TRUE(taken) << "none of the three records reached the clipboard";
    EXPECT_TRUE(Is_Record_Of_Count(*taken, "3000")) << "taken: " << *taken;

    Click(output_window, Output_Window::Accept_Button);
    ASSERT_TRUE(run.Wait_Until_No_Window(Output_Window::Title, 10s));
    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

}  // namespace
