// The saving interval takes whole seconds; what it cannot take is refused
// with a message instead of being read as another number.
#include <gtest/gtest.h>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"

namespace {

using namespace std::chrono_literals;

const std::string Interval_Message = "Error! The saving interval takes whole seconds, 1 to 86400.";

TEST(Interval_Box, Refuses_What_Is_No_Whole_Number_Of_Seconds)
{
    Meter_Session session({"--rate", "10"},
                          [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
    auto& [directory, meter, run, main_window] = session;
    const Window_Id output_window = Show_Output_Window(run);
    Type_Over(output_window, Output_Window::Saving_Time_SpinEdit, "7");
    for (const char* pasted : {"3.5", "1e3", "99999"}) {
        SCOPED_TRACE(pasted);
        Click(output_window, Output_Window::Saving_Time_SpinEdit);
        Press_Keys("ctrl+a");
        Paste_Text(pasted);
        EXPECT_EQ(Message_Box_Text(run, 10s), Interval_Message);
        Answer_Message_Box(run);
        // What the box holds now, as the user copies it.
        Click(output_window, Output_Window::Saving_Time_SpinEdit);
        Press_Keys("ctrl+a");
        Press_Keys("ctrl+c");
        EXPECT_TRUE(Clipboard_Once([](const std::string& text) { return text == "7"; }, 5s))
            << "the box no longer holds 7: " << Read_Clipboard().value_or("");
    }
    Click(output_window, Output_Window::Accept_Button);
    ASSERT_TRUE(run.Wait_Until_No_Window(Output_Window::Title, 10s));
    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

}  // namespace
