// Every record the window gives out is one reading of now: its seven fields
// from one record of the meter, and that record fresh, whatever held the
// window up (a capture, a dialog, the process stopped).
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <stdexcept>
#include <thread>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"
#include "tests/support/text_lines.h"

namespace {

using namespace std::chrono_literals;

constexpr auto Answer_Limit = 30s;

// The peer's link is made in the working directory once it is there.
std::string Settings_With_Peer(const std::string& meter_port)
{
    return Settings(meter_port, "peer", 78, 67);
}

std::vector<std::string> Fields_Of(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(line.substr(start, comma - start));
    fields.push_back(line.substr(start));
    return fields;
}

// Uncalibrated, range 4: the volts are the count times 2.048 / 32767, to 4
// decimals.
bool Volts_Are_Of_The_Count(const std::string& answer)
{
    const std::vector<std::string> fields = Fields_Of(answer);
    if (fields.size() != 7 || fields[5] != "4")
        return false;
    return std::fabs(std::stod(fields[0]) - std::stod(fields[4]) * 2.048 / 32767.0) <= 0.00005 + 1e-9;
}

// Captures taken in turn while the peer asks: each capture reads a record of
// its own in the middle of a pass. At 10 records a second the click and the
// request wait together for the pass that takes the next record.
TEST(One_Reading, A_Capture_Does_Not_Put_Its_Count_Into_The_Pass_Record)
{
    Meter_Session session({"--rate", "10", "--noise", "3000", "--count", "16000"}, Settings_With_Peer);
    auto& [directory, meter, run, main_window] = session;
    Peer_Stand_In peer(directory + "/peer");
    run.Connect(meter.Device());
    Answer_The_Peer(run);
    const Window_Id calibration_window = run.Open_Window(Main_Window::Calibrate_Button, Calibration_Window::Title);

    int mixed = 0;
    std::string example;
    constexpr int Requests = 20;
    for (int i = 0; i < Requests; ++i) {
        Click(calibration_window,
              i % 2 == 0 ? Calibration_Window::Capture_Low_Button : Calibration_Window::Capture_High_Button);
        peer.Send("T");
        const std::string answer = peer.Next_Line(Answer_Limit);
        ASSERT_TRUE(answer.ends_with("\r\n")) << "no answer to request " << i << ": \"" << answer << "\"";
        if (!Volts_Are_Of_The_Count(answer.substr(0, answer.size() - 2))) {
            ++mixed;
            example = answer;
        }
    }
    EXPECT_EQ(mixed, 0) << "of " << Requests << " answers, for example " << example;

    Close_Window(calibration_window);
    ASSERT_TRUE(run.Wait_Until_No_Window(Calibration_Window::Title, 20s));
    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

// A laptop suspended, or the process stopped: the driver's buffer filled
// with the oldest records meanwhile, and the meter reads otherwise now.
TEST(One_Reading, After_A_Stop_The_Next_Answer_Is_A_Record_Of_Now)
{
    Meter_Session session({"--rate", "100", "--fixed", "--count", "12345"}, Settings_With_Peer);
    auto& [directory, meter, run, main_window] = session;
    Peer_Stand_In peer(directory + "/peer");
    run.Connect(meter.Device());
    Answer_The_Peer(run);
    peer.Send("T");
    ASSERT_TRUE(Is_Record_Of_Count(peer.Next_Line(Answer_Limit), "12345"));

    ASSERT_EQ(kill(run.Pid(), SIGSTOP), 0);
    peer.Send("T");
    // More than the terminal's buffer holds (12 s of records, 13 kB), then
    // a reading that differs.
    const long long before = meter.Records_Sent();
    while (meter.Records_Sent() < before + 1200)
        std::this_thread::sleep_for(100ms);
    meter.Command("count 23456");
    const long long changed = meter.Records_Sent();
    while (meter.Records_Sent() < changed + 300)
        std::this_thread::sleep_for(100ms);
    ASSERT_EQ(kill(run.Pid(), SIGCONT), 0);

    const std::string answer = peer.Next_Line(Answer_Limit);
    EXPECT_TRUE(Is_Record_Of_Count(answer, "23456")) << "the first answer after the stop: \"" << answer << "\"";

    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

// While a dialog of the system is up nothing is read: the readouts say so.
TEST(One_Reading, The_Readouts_Dim_While_A_Dialog_Holds_The_Window)
{
    Meter_Session session({"--rate", "20", "--fixed", "--count", "16000"},
                          [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
    auto& [directory, meter, run, main_window] = session;
    run.Connect(meter.Device());
    ASSERT_TRUE(Readout_Becomes(main_window, Lamp_Look::Lit)) << "the readouts did not light on connecting";

    const Window_Id output_window = Show_Output_Window(run);
    Click(output_window, Output_Window::File_Select_Button);
    const auto dialog = run.Wait_For_Window(Output_Window::File_Dialog_Title, 20s);
    ASSERT_TRUE(dialog) << "the file dialog does not open";
    // Out of the way of the readouts, which the test looks at.
    const Screen_Rect screen = Screen_Size();
    Move_Window(*dialog, screen.width / 2, screen.height / 2);
    EXPECT_TRUE(Readout_Becomes(main_window, Lamp_Look::Dim)) << "the readouts stay lit while nothing is read";

    Press_Keys("Escape");
    ASSERT_TRUE(run.Wait_Until_No_Window(Output_Window::File_Dialog_Title, 20s));
    Click(output_window, Output_Window::Accept_Button);
    ASSERT_TRUE(run.Wait_Until_No_Window(Output_Window::Title, 20s));
    EXPECT_TRUE(Readout_Becomes(main_window, Lamp_Look::Lit)) << "the readouts stay dim once the meter is read again";

    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

}  // namespace
