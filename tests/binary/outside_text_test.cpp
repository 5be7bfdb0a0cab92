// Text that comes from outside the program, as a person meets it: a typed
// or saved number with a non-ASCII character in the error box, the interval
// box's digits under a locale with digits of its own, and device and file
// paths whose bytes are not valid UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"

namespace {

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------
// The generic error box quoting a number that does not convert

enum class Source { Settings_Line, Calibration_Entry };

struct Quoted_Text {
    const char* name;
    Source source;
    std::string typed;  // the bytes as they reach the program
    std::string shown;  // the quote as the box shows it, in UTF-8
};

void PrintTo(const Quoted_Text& quoted, std::ostream* out)
{
    *out << quoted.name;
}

class Error_Box_Quote : public testing::TestWithParam<Quoted_Text> {};

TEST_P(Error_Box_Quote, Shows_UTF_8_As_Its_Characters)
{
    const Quoted_Text& quoted = GetParam();
    const std::string directory = Make_Working_Directory();
    std::optional<Meter_Stand_In> meter;
    std::optional<Oscarel_Run> run;
    if (quoted.source == Source::Settings_Line) {
        Write_File(directory + "/saved_settings.cfg", quoted.typed + "\n0\n0\n\n\n78\n67\n");
        run.emplace(directory);
        run->Wait_Until_Started(false);
    } else {
        meter.emplace(directory + "/meter", std::vector<std::string>{"--rate", "10"});
        run.emplace(directory);
        run->Wait_Until_Started(true);
        Connect_To_Meter(*run, *meter);
        Click(run->Main_Window(), Main_Window::Calibrate_Button);
        const auto calibration = run->Wait_For_Window(Calibration_Window::Title, 20s);
        ASSERT_TRUE(calibration) << "the calibration window does not open";
        Settled_Geometry(*calibration);
        Type_Over(*calibration, Calibration_Window::Low_Display_Point_Edit, quoted.typed);
        Type_Over(*calibration, Calibration_Window::High_Display_Point_Edit, "1");
        Click(*calibration, Calibration_Window::Apply_Button);
    }
    const std::string first_line = "\"" + quoted.shown + "\" is an invalid float.\n";
    EXPECT_EQ(Message_Box_Text(*run).substr(0, first_line.size()), first_line);
    Answer_Message_Box(*run);
}

INSTANTIATE_TEST_SUITE_P(
    Binary, Error_Box_Quote,
    testing::Values(Quoted_Text{"micro_sign_in_the_settings", Source::Settings_Line, "0.5\xc2\xb5", "0.5\xc2\xb5"},
                    Quoted_Text{"micro_sign_typed", Source::Calibration_Entry, "0.5\xc2\xb5", "0.5\xc2\xb5"},
                    // A byte that is not UTF-8 shows as the Latin-1 sign of its code.
                    Quoted_Text{"a_lone_Latin_1_byte_in_the_settings", Source::Settings_Line, "0.5\xb5",
                                "0.5\xc2\xb5"}),
    [](const testing::TestParamInfo<Quoted_Text>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The interval box under a locale with digits of its own

TEST(Locale_Digits, The_Interval_Box_Shows_Western_Digits_Under_Arabic)
{
    const std::string directory = Make_Working_Directory();
    Oscarel_Run run(directory, {"env", "LC_ALL=ar_EG.UTF-8", "LANG=ar_EG.UTF-8", "LANGUAGE=ar"});
    run.Wait_Until_Started(true);
    const Window_Id output = Show_Output_Window(run);
    Click(output, Output_Window::Saving_Time_SpinEdit);
    Press_Keys("ctrl+a");
    Press_Keys("ctrl+c");
    const auto shown = Clipboard_Once([](const std::string& text) { return !text.empty(); }, 10s);
    EXPECT_EQ(shown, std::optional<std::string>("1"));
}

// ---------------------------------------------------------------------------
// Paths whose bytes are not valid UTF-8

std::string Device_Behind(const std::string& link)
{
    char device[PATH_MAX];
    if (!realpath(link.c_str(), device))
        throw std::runtime_error(link + " leads nowhere");
    return device;
}

bool Wait_Until_Holds_Open(const Oscarel_Run& run, const std::string& device)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!run.Holds_Open(device)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// Both port paths come from the settings file, open the very devices they
// name, and go back to the file unchanged.
TEST(Path_Bytes, Port_Paths_Keep_Their_Bytes_From_The_Settings_File_To_The_Device_And_Back)
{
    const std::string directory = Make_Working_Directory();
    Meter_Stand_In meter(directory + "/meter", {"--rate", "10"});
    Peer_Stand_In peer(directory + "/peer");
    const std::string meter_path = directory + "/meter\xff";
    const std::string peer_path = directory + "/peer-\xe9t\xe9";
    std::filesystem::create_symlink(meter.Path(), meter_path);
    std::filesystem::create_symlink(peer.Path(), peer_path);
    Write_File(directory + "/saved_settings.cfg", "0\n0\n0\n" + meter_path + "\n" + peer_path + "\n78\n67\n");

    Oscarel_Run run(directory);
    run.Wait_Until_Started(false);
    run.Connect(meter.Device());
    const Window_Id output = Show_Output_Window(run);
    Click(output, Output_Window::Send_Data_CheckBox_Tick);
    EXPECT_TRUE(Wait_Until_Holds_Open(run, Device_Behind(peer.Path()))) << "the transfer port is not open";
    Click(output, Output_Window::Accept_Button);
    Click(run.Main_Window(), Main_Window::Exit_Button);
    ASSERT_EQ(run.Wait_For_End(30s), std::optional<int>(0));

    const auto lines = Lines_Of_Text(File_Bytes(directory + "/saved_settings.cfg"));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3], meter_path);
    EXPECT_EQ(lines[4], peer_path);
}

// An earlier data file whose name is not valid UTF-8 (written on a system
// with another encoding) is picked in the file dialog by typing its name as
// the dialog lists it; the readings go on at its end.
TEST(Path_Bytes, A_Data_File_Chosen_In_The_Dialog_Is_The_File_The_Dialog_Listed)
{
    const std::string directory = Make_Working_Directory();
    const std::string data_file = directory + "/run-\xb5V.txt";
    const std::string earlier = "0.1,-1.00,-1.00,-1.00,1,1,14-12-25 09:00:00\n";
    Write_File(data_file, earlier);
    Meter_Stand_In meter(directory + "/meter", {"--rate", "10", "--fixed", "--count", "16000"});
    Oscarel_Run run(directory);
    run.Wait_Until_Started(true);
    Connect_To_Meter(run, meter);
    const Window_Id output = Show_Output_Window(run);
    // U+FFFD, the sign the dialog shows for each byte it cannot read.
    Choose_Data_File(run, output, "run-\xef\xbf\xbdV.txt");
    Click(output, Output_Window::Save_Data_CheckBox_Tick);
    Click(output, Output_Window::Accept_Button);

    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (File_Bytes(data_file) == earlier && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(run.Windows(Message_Box_Title).empty()) << Message_Box_Text(run);
        std::this_thread::sleep_for(100ms);
    }
    const auto lines = Lines_Of_Text(File_Bytes(data_file));
    ASSERT_EQ(lines.size(), 2u) << "no line added to the chosen file";
    EXPECT_TRUE(Is_Record_Of_Count(lines[1] + "\r\n", "16000")) << lines[1];
    Click(run.Main_Window(), Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(30s), std::optional<int>(0));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"meter", "run-\xb5V.txt", "saved_settings.cfg"}));
}

}  // namespace
