// Faults that only a person at a desktop meets: real clicks that open real
// modal boxes, a window frame, the keys a keyboard user presses.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <thread>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"
#include "tests/binary/oscarel_run.h"
#include "tests/binary/window_manager.h"
#include "tests/binary/x_session.h"
#include "tests/support/stand_ins.h"

namespace {

using namespace std::chrono_literals;

void Click_Box_OK(Window_Id box)
{
    const Screen_Rect inside = Window_Geometry(box);
    const double scale = Display_Scale();
    Click_At(box, (inside.width - Box_OK_From_Right) / scale, (inside.height - Box_OK_From_Bottom) / scale);
}

Window_Id Wait_For_Box(const Oscarel_Run& run)
{
    const auto box = run.Wait_For_Window(Message_Box_Title, 20s);
    if (!box)
        throw std::runtime_error("no message box came");
    Settled_Geometry(*box);
    return *box;
}

bool Lamp_Changes(Window_Id window, const Design_Rect& lamp, Lamp_Look from, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline)
        if (const Lamp_Look now = Look_Of_Lamp(window, lamp); now != from && now != Lamp_Look::Neither)
            return true;
    return false;
}

std::vector<std::string> Saved_Settings(const std::string& directory)
{
    return Lines_Of_Text(Read_File(directory + "/saved_settings.cfg").value_or(""));
}

// A wrong path, the message answered with OK, the right path and a second
// tick: the port opens and the peer's "T" is answered.
TEST(Desktop, Transfer_Port_Opens_On_The_Second_Tick_After_A_Wrong_Path)
{
    const std::string directory = Make_Working_Directory();
    Meter_Stand_In meter(directory + "/meter", {"--rate", "10", "--fixed", "--count", "16000"});
    Peer_Stand_In peer(directory + "/peer");
    Write_File(directory + "/saved_settings.cfg", Settings(meter.Path(), directory + "/no-such-port", 78, 67));
    Oscarel_Run run(directory);
    run.Wait_Until_Started(false);
    run.Connect(meter.Device());
    const Window_Id output_window = run.Open_Window(Main_Window::Save_Data_Button, Output_Window::Title);

    Click(output_window, Output_Window::Send_Data_CheckBox_Tick);
    const Window_Id box = Wait_For_Box(run);
    Click_Box_OK(box);
    ASSERT_TRUE(run.Wait_Until_No_Window(Message_Box_Title, 10s)) << "a click on OK does not answer the box";

    Type_Into(output_window, Output_Window::Data_Transfer_Serial_Port_Edit, peer.Path());
    Click(output_window, Output_Window::Send_Data_CheckBox_Tick);
    Click(output_window, Output_Window::Accept_Button);
    ASSERT_TRUE(run.Wait_Until_No_Window(Output_Window::Title, 10s));
    EXPECT_TRUE(run.Windows(Message_Box_Title).empty()) << "the right path was refused";

    peer.Send("T");
    // A loaded kernel has been seen to hold a pseudo-terminal's bytes for
    // 5 to 8 s, each way.
    const std::string answer = peer.Next_Line(30s);
    EXPECT_TRUE(answer.find(",16000,4,") != std::string::npos && answer.ends_with("\r\n"))
        << "the peer got \"" << answer << "\" for its T";

    Click(run.Main_Window(), Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

// The first start puts the window at its design place; the user moves it;
// from then on start, Exit, start, Exit leaves it where it was and the
// settings file's two lines unchanged, with a window manager's frame around
// it and without one.
class Window_Place : public testing::TestWithParam<bool> {};

TEST_P(Window_Place, Survives_Restarts_Unmoved)
{
    std::unique_ptr<Bare_Display> bare;
    if (!GetParam())
        bare = std::make_unique<Bare_Display>();
    ASSERT_EQ(Window_Manager_Running(), GetParam());
    const std::string directory = Make_Working_Directory();
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        Oscarel_Run run(directory);
        const Window_Id main_window = run.Wait_Until_Started(start == 1);
        const Screen_Rect frame = Settled_Geometry(main_window);
        EXPECT_EQ(frame.left, start == 1 ? 67 : 240);
        EXPECT_EQ(frame.top, start == 1 ? 78 : 130);
        if (start == 1) {
            Move_Window(main_window, 240, 130);
            Settled_Geometry(main_window);
        }
        Click(main_window, Main_Window::Exit_Button);
        ASSERT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
        const std::vector<std::string> saved = Saved_Settings(directory);
        ASSERT_EQ(saved.size(), 7u);
        EXPECT_EQ(saved[5], "130");
        EXPECT_EQ(saved[6], "240");
    }
}

INSTANTIATE_TEST_SUITE_P(Desktop, Window_Place, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "Window_Manager" : "No_Window_Manager";
});

// Low pressed, then high, while the meter is silent; Apply pressed while they
// wait is refused. The records then go to the captures in the order pressed.
TEST(Desktop, Captures_Take_The_Records_In_The_Order_Pressed)
{
    Meter_Session session({"--rate", "10", "--fixed", "--count", "16000"},
                          [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
    auto& [directory, meter, run, main_window] = session;
    run.Connect(meter.Device());
    const Window_Id calibration_window = run.Open_Window(Main_Window::Calibrate_Button, Calibration_Window::Title);
    Type_Into(calibration_window, Calibration_Window::Low_Display_Point_Edit, "0.1");
    Type_Into(calibration_window, Calibration_Window::High_Display_Point_Edit, "1.1");

    meter.Quiet();
    Click(calibration_window, Calibration_Window::Capture_Low_Button);
    Click(calibration_window, Calibration_Window::Capture_High_Button);
    Click(calibration_window, Calibration_Window::Apply_Button);

    // One record at a time, each taken before the next is sent.
    for (const char* record : {"raw 1000,4\\r\\n", "raw 11000,4\\r\\n"}) {
        const Lamp_Look before = Look_Of_Lamp(main_window, Main_Window::Data_Received_Label);
        meter.Command(record);
        ASSERT_TRUE(Lamp_Changes(main_window, Main_Window::Data_Received_Label, before, 10s))
            << "the record " << record << " was not read";
    }
    ASSERT_FALSE(run.Windows(Calibration_Window::Title).empty()) << "Apply was taken with the captures waiting";
    Click(calibration_window, Calibration_Window::Apply_Button);
    ASSERT_TRUE(run.Wait_Until_No_Window(Calibration_Window::Title, 10s));

    Click(main_window, Main_Window::Exit_Button);
    ASSERT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
    const std::vector<std::string> saved = Saved_Settings(directory);
    ASSERT_EQ(saved.size(), 7u);
    // (1.1 - 0.1) / (11000 - 1000), through the high point; the range of
    // the last record.
    EXPECT_EQ(saved[0], "0.0001");
    EXPECT_EQ(saved[1], "0");
    EXPECT_EQ(saved[2], "4");
}

// The generic error box dismissed the usual way, by Escape or its close
// button, means OK: the program goes on and Exit saves.
enum class Dismissal { Escape_Key, Close_Button };

std::string Name_Of(Dismissal dismissal)
{
    return dismissal == Dismissal::Escape_Key ? "Escape_Key" : "Close_Button";
}

void PrintTo(Dismissal dismissal, std::ostream* out)
{
    *out << Name_Of(dismissal);
}

class Error_Box : public testing::TestWithParam<Dismissal> {};

TEST_P(Error_Box, Dismissed_The_Usual_Way_Leaves_The_Program_Running)
{
    Meter_Session session({"--rate", "10"}, [](const std::string& meter_port) {
        return "0.002\n-0.5\n2\n" + meter_port + "\n/nowhere/transfer\n90\n120\n";
    });
    auto& [directory, meter, run, main_window] = session;
    run.Connect(meter.Device());
    // A record and the stop in one chunk would be taken as the record alone.
    meter.Quiet();
    meter.Command("raw stop,1\\r\\n");
    const Window_Id box = Wait_For_Box(run);
    if (GetParam() == Dismissal::Escape_Key)
        Press_Keys("Escape");
    else
        Close_Window(box);
    ASSERT_TRUE(run.Wait_Until_No_Window(Message_Box_Title, 10s)) << "the box stays";
    ASSERT_FALSE(run.Wait_For_End(1s)) << "the program ended without saving";

    Move_Window(main_window, 240, 130);
    Settled_Geometry(main_window);
    Click(main_window, Main_Window::Exit_Button);
    ASSERT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
    EXPECT_EQ(Saved_Settings(directory),
              (std::vector<std::string>{"0.002", "-0.5", "2", meter.Path(), "/nowhere/transfer", "130", "240"}))
        << "the program ended without saving";
}

INSTANTIATE_TEST_SUITE_P(Desktop, Error_Box, testing::Values(Dismissal::Escape_Key, Dismissal::Close_Button),
                         [](const testing::TestParamInfo<Dismissal>& info) { return Name_Of(info.param); });

// A data file whose folder has gone brings its message back after every OK;
// the main window's close button still ends the program, saving first.
TEST(Desktop, The_Main_Window_Closes_While_A_Message_Box_Is_Up)
{
    const std::string directory = Make_Working_Directory();
    const std::string folder = directory + "/data";
    std::filesystem::create_directory(folder);
    Meter_Stand_In meter(directory + "/meter", {"--rate", "10"});
    Write_File(directory + "/saved_settings.cfg", Settings(meter.Path(), "", 78, 67));
    Oscarel_Run run(directory);
    const Window_Id main_window = run.Wait_Until_Started(false);
    run.Connect(meter.Device());
    const Window_Id output_window = run.Open_Window(Main_Window::Save_Data_Button, Output_Window::Title);

    Click(output_window, Output_Window::File_Select_Button);
    ASSERT_TRUE(run.Wait_For_Window(Output_Window::File_Dialog_Title, 20s)) << "no file dialog";
    Press_Keys("ctrl+a");
    Type_Text(folder + "/run1.txt");
    Press_Keys("Return");
    ASSERT_TRUE(run.Wait_Until_No_Window(Output_Window::File_Dialog_Title, 10s));
    std::filesystem::remove_all(folder);
    Click(output_window, Output_Window::Save_Data_CheckBox_Tick);
    Click(output_window, Output_Window::Accept_Button);
    Wait_For_Box(run);

    const Screen_Rect place = Frame_Geometry(main_window);
    Close_Window(main_window);
    ASSERT_EQ(run.Wait_For_End(20s), std::optional<int>(0)) << "the close button was refused under the box";
    const std::vector<std::string> saved = Saved_Settings(directory);
    ASSERT_EQ(saved.size(), 7u);
    EXPECT_EQ(saved[5], std::to_string(place.top));
    EXPECT_EQ(saved[6], std::to_string(place.left));
}

// Enter and keypad Enter press the focused button in all three windows.
TEST(Desktop, Enter_Presses_The_Focused_Button)
{
    Meter_Session session({"--rate", "10"},
                          [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
    auto& [directory, meter, run, main_window] = session;

    // On from the port box to Connect, in the window's reading order.
    Click(main_window, Main_Window::Serial_Port_Edit);
    for (const char* key : {"Tab", "Return"})
        Press_Keys(key);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!run.Holds_Open(meter.Device()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(run.Holds_Open(meter.Device())) << "Return on \"Connect to 8920A\" did not connect";

    // The data-saving box, then past the transfer port box and both transfer
    // boxes to Accept.
    const Window_Id output_window = run.Open_Window(Main_Window::Save_Data_Button, Output_Window::Title);
    Click(output_window, Output_Window::Save_Data_CheckBox_Tick);
    for (const char* key : {"Tab", "Tab", "Tab", "Tab", "KP_Enter"})
        Press_Keys(key);
    EXPECT_TRUE(run.Wait_Until_No_Window(Output_Window::Title, 10s)) << "keypad Enter on Accept";

    // From the high-end edit past its capture to Apply.
    const Window_Id calibration_window = run.Open_Window(Main_Window::Calibrate_Button, Calibration_Window::Title);
    Type_Into(calibration_window, Calibration_Window::Low_Display_Point_Edit, "0.1");
    Type_Into(calibration_window, Calibration_Window::High_Display_Point_Edit, "1.1");
    for (const char* key : {"Tab", "Tab", "Return"})
        Press_Keys(key);
    EXPECT_TRUE(run.Wait_Until_No_Window(Calibration_Window::Title, 10s)) << "Return on Apply";

    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

}  // namespace
