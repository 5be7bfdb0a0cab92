// The last reading stays on the clipboard after Exit when the desktop runs
// a clipboard manager: the program hands the clipboard over as it ends.
// Exit's duration is printed with and without a manager, for comparison.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"

namespace {

using namespace std::chrono_literals;

const std::string Count = "16000";

class Clipboard_At_Exit : public testing::TestWithParam<bool> {};

TEST_P(Clipboard_At_Exit, The_Last_Record_Can_Be_Pasted_Once_The_Program_Has_Gone)
{
    const bool manager_runs = GetParam();
    std::unique_ptr<Child_Process> manager;
    if (manager_runs) {
        manager = std::make_unique<Child_Process>(std::vector<std::string>{OSCAREL_CLIPBOARD_MANAGER});
        ASSERT_EQ(manager->Read_Line(10s), std::optional<std::string>("ready"));
    }
    const std::string directory = Make_Working_Directory();
    Meter_Stand_In meter(directory + "/meter", {"--rate", "10", "--fixed", "--count", Count});
    Oscarel_Run run(directory);
    run.Wait_Until_Started(true);
    Connect_To_Meter(run, meter);
    const Window_Id output = Show_Output_Window(run);
    Click(output, Output_Window::Send_Data_to_Clipboard_CheckBox_Tick);
    Click(output, Output_Window::Accept_Button);
    const auto is_record = [](const std::string& text) { return Is_Record_Of_Count(text, Count); };
    ASSERT_TRUE(Clipboard_Once(is_record)) << "the clipboard never held a record";

    // Once the program has read all the meter sent, the record on the
    // clipboard is the last one.
    meter.Quiet();
    const auto last = Read_Clipboard();
    ASSERT_TRUE(last && is_record(*last));

    const auto asked = std::chrono::steady_clock::now();
    Click(run.Main_Window(), Main_Window::Exit_Button);
    ASSERT_EQ(run.Wait_For_End(30s), std::optional<int>(0));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    std::printf("Exit %s a clipboard manager: ended %lld ms after the click\n", manager_runs ? "with" : "without",
                static_cast<long long>(took.count()));

    // Without a manager nobody keeps the text; Exit must still end at once.
    if (manager_runs) {
        EXPECT_EQ(Read_Clipboard(), last) << "the paste after Exit is not the last record";
    }
}

INSTANTIATE_TEST_SUITE_P(Binary, Clipboard_At_Exit, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "With_Clipboard_Manager" : "Without_Clipboard_Manager";
});

}  // namespace
