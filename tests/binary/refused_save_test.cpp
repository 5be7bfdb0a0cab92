// Data files that cannot take a line at once: a file-size limit that the
// line would cross, and a FIFO that nobody reads. The program says it
// cannot save, keeps the file a list of whole lines, and goes on: the other
// sinks work and Exit ends it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"

namespace {

using namespace std::chrono_literals;

const std::string Data_File_Message = "Error! Cannot save data to file. Check disk access...";
const std::string Count = "16000";

void Exit_And_Expect_Settings(Oscarel_Run& run, const std::string& directory, const std::string& meter_path)
{
    Click(run.Main_Window(), Main_Window::Exit_Button);
    ASSERT_EQ(run.Wait_For_End(30s), std::optional<int>(0));
    const auto settings = Read_File(directory + "/saved_settings.cfg");
    ASSERT_TRUE(settings) << "no settings file written";
    const auto lines = Lines_Of_Text(*settings);
    ASSERT_EQ(lines.size(), 7u) << *settings;
    EXPECT_EQ(lines[3], meter_path);
}

// The limit as a shell's `ulimit -f` sets it, in a process where SIGXFSZ
// has its default action of ending the process: whatever the test process
// does with the signal is not inherited.
TEST(Refused_Save, A_Line_Past_The_File_Size_Limit_Gives_The_Message_And_Leaves_Whole_Lines)
{
    const std::string directory = Make_Working_Directory();
    // 40 whole lines, 4000 bytes; the limit lets 30 bytes of the next line in.
    std::string earlier;
    for (int line = 0; line < 40; ++line)
        earlier += std::string(99, 'x') + "\n";
    Write_File(directory + "/Results.txt", earlier);

    Meter_Stand_In meter(directory + "/meter", {"--rate", "10", "--fixed", "--count", Count});
    Oscarel_Run run(directory, {"env", "--default-signal=XFSZ", "prlimit", "--fsize=4030"});
    run.Wait_Until_Started(true);
    Connect_To_Meter(run, meter);
    const Window_Id output = Show_Output_Window(run);
    // One attempt in this test: the next comes an hour later.
    Type_Over(output, Output_Window::Saving_Time_SpinEdit, "3600");
    Click(output, Output_Window::Save_Data_CheckBox_Tick);
    Click(output, Output_Window::Send_Data_to_Clipboard_CheckBox_Tick);
    Click(output, Output_Window::Accept_Button);

    EXPECT_EQ(Message_Box_Text(run), Data_File_Message);
    Answer_Message_Box(run);

    EXPECT_EQ(File_Bytes(directory + "/Results.txt"), earlier) << "the file is no longer the 40 whole lines";
    // The clipboard sink of the same pass, and every pass after it.
    EXPECT_TRUE(Clipboard_Once([](const std::string& text) { return Is_Record_Of_Count(text, Count); }))
        << "the clipboard never held a record after the refused save";
    Exit_And_Expect_Settings(run, directory, meter.Path());
}

// A file that fails on every attempt, a 5 s interval, the message answered
// after more than that: the user then has the interval to reach the output
// window and untick saving, and from then on no box comes and the other
// sinks go on.
TEST(Refused_Save, The_Next_Attempt_Waits_An_Interval_From_The_Answer)
{
    const std::string directory = Make_Working_Directory();
    Meter_Stand_In meter(directory + "/meter", {"--rate", "10", "--fixed", "--count", Count});
    Write_File(directory + "/saved_settings.cfg", Settings(meter.Path(), "", 78, 67));
    Oscarel_Run run(directory);
    run.Wait_Until_Started(false);
    run.Connect(meter.Device());
    Window_Id output = Show_Output_Window(run);
    std::filesystem::create_directory(directory + "/data");
    Choose_Data_File(run, output, directory + "/data/run1.txt");
    std::filesystem::remove_all(directory + "/data");
    Type_Over(output, Output_Window::Saving_Time_SpinEdit, "5");
    Click(output, Output_Window::Save_Data_CheckBox_Tick);
    Click(output, Output_Window::Accept_Button);
    EXPECT_EQ(Message_Box_Text(run), Data_File_Message);
    // The user reads the message for longer than the interval: not a wait
    // for the program, which does nothing while the box is up.
    std::this_thread::sleep_for(6s);
    Answer_Message_Box(run);

    output = Show_Output_Window(run);
    Click(output, Output_Window::Save_Data_CheckBox_Tick);
    Click(output, Output_Window::Send_Data_to_Clipboard_CheckBox_Tick);
    Click(output, Output_Window::Accept_Button);
    ASSERT_TRUE(run.Wait_Until_No_Window(Output_Window::Title, 10s));
    EXPECT_TRUE(Clipboard_Once([](const std::string& text) { return Is_Record_Of_Count(text, Count); }))
        << "no record reached the clipboard";
    EXPECT_TRUE(run.Windows(Message_Box_Title).empty()) << "the message came back after saving was unticked";
    Exit_And_Expect_Settings(run, directory, meter.Path());
}

enum class Fifo_State { No_Reader, Reader_Full };

void PrintTo(Fifo_State state, std::ostream* out)
{
    *out << (state == Fifo_State::No_Reader ? "No_Reader" : "Reader_Full");
}

class Fifo_As_Data_File : public testing::TestWithParam<Fifo_State> {};

// Picked in the file dialog like any file. Opening a FIFO that nobody reads,
// or writing to one whose reader takes nothing, would wait for ever.
TEST_P(Fifo_As_Data_File, Gives_The_Message_Instead_Of_Freezing)
{
    const std::string directory = Make_Working_Directory();
    const std::string fifo = directory + "/data.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    int reader = -1;
    if (GetParam() == Fifo_State::Reader_Full) {
        // A reader that has read nothing while the pipe filled up.
        reader = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        const std::string block(4096, 'f');
        while (write(reader, block.data(), block.size()) > 0) {}
    }

    Meter_Stand_In meter(directory + "/meter", {"--rate", "10", "--fixed", "--count", Count});
    Oscarel_Run run(directory);
    run.Wait_Until_Started(true);
    Connect_To_Meter(run, meter);
    const Window_Id output = Show_Output_Window(run);
    Choose_Data_File(run, output, fifo);
    Type_Over(output, Output_Window::Saving_Time_SpinEdit, "3600");
    Click(output, Output_Window::Save_Data_CheckBox_Tick);
    Click(output, Output_Window::Accept_Button);

    EXPECT_EQ(Message_Box_Text(run), Data_File_Message);
    Answer_Message_Box(run);
    Exit_And_Expect_Settings(run, directory, meter.Path());
    if (reader >= 0)
        close(reader);
}

INSTANTIATE_TEST_SUITE_P(Binary, Fifo_As_Data_File, testing::Values(Fifo_State::No_Reader, Fifo_State::Reader_Full),
                         [](const testing::TestParamInfo<Fifo_State>& info) {
                             return info.param == Fifo_State::No_Reader ? "No_Reader" : "Reader_Full";
                         });

}  // namespace
