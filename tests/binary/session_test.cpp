// A whole session at the bench, then the next start in the same folder:
// output to the data file, the transfer port and the clipboard; a two-point
// calibration; Exit; and what the settings file brings back.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <regex>
#include <thread>

#include "tests/binary/controls.h"
#include "tests/binary/oscarel_run.h"
#include "tests/binary/x_session.h"
#include "tests/support/stand_ins.h"

namespace {

using namespace std::chrono_literals;

// volts (range 4: four decimals), dBV, dBm, dBr, count, range, date and time.
const std::regex
    Record_Shape(R"(-?[0-9]+\.[0-9]{4},[+-][0-9]+\.[0-9]{2},[+-][0-9]+\.[0-9]{2},[+-][0-9]+\.[0-9]{2},-?[0-9]+,4,)"
                 R"([0-9]{1,2}-[0-9]{1,2}-[0-9]{2}( [0-9]{2}:[0-9]{2}:[0-9]{2})?)");

// Splits at each comma and keeps empty fields: "a,,b" gives "a", "" and "b", and text without a
// comma gives one field. The indexes used below follow the record's order: 0 volts, 2 dBm, 3 dBr,
// 4 count, 6 date and time.
std::vector<std::string> Fields_Of(const std::string& record)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const auto comma = record.find(',', start);
        // At the last field comma is npos, so the length is far too large; substr cuts it off at
        // the end of the string.
        fields.push_back(record.substr(start, comma - start));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

// The record that the clipboard holds, without its CR LF, once `wanted`
// holds for it.
template <typename Condition>
std::optional<std::string> Clipboard_Record_Once(Condition wanted, std::chrono::seconds timeout = 20s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::optional<std::string> last;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto text = Read_Clipboard();
        // Text without the closing CR LF is passed over and not kept as the last record seen.
        if (text && text->size() >= 2 && text->ends_with("\r\n")) {
            last = text->substr(0, text->size() - 2);
            if (wanted(Fields_Of(*last)))
                return last;
        }
        std::this_thread::sleep_for(100ms);
    }
    // The window titles go into the failure text because a message box nobody answered can be what
    // held the records up. The failure is recorded here, so callers need an ASSERT only where
    // going on makes no sense.
    std::string windows;
    for (const std::string& title : Viewable_Window_Titles())
        windows += " \"" + title + "\"";
    ADD_FAILURE() << "the clipboard never held the record looked for; last: " << last.value_or("(nothing)")
                  << "; windows on the screen:" << windows;
    return std::nullopt;
}

// Also serves to wait for the meter: once the clipboard holds the count, the window has taken a
// reading sent after the command that set it.
std::optional<std::string> Clipboard_Record_With_Count(const std::string& count)
{
    return Clipboard_Record_Once([&](const std::vector<std::string>& fields) { return fields.at(4) == count; });
}

// Seconds since midnight of a record's time.
int Seconds_Of(const std::string& record)
{
    // For example "1-2-24 01:02:03" gives 3600 + 120 + 3 = 3723. Record_Shape lets the time be
    // absent, and such a record counts as midnight. The date is ignored, so callers have to allow
    // for a wrap at midnight.
    const std::string date_time = Fields_Of(record).at(6);
    const auto space = date_time.find(' ');
    if (space == std::string::npos)
        return 0;
    const std::string time = date_time.substr(space + 1);
    return std::stoi(time.substr(0, 2)) * 3600 + std::stoi(time.substr(3, 2)) * 60 + std::stoi(time.substr(6, 2));
}

// Returns whatever lines are there after 30 s, even if too few, so the caller has to check the
// size. A file that does not exist yet counts as empty.
std::vector<std::string> Data_File_Lines(const std::string& directory, std::size_t at_least)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::vector<std::string> lines;
    while (std::chrono::steady_clock::now() < deadline) {
        lines = Lines_Of_Text(Read_File(directory + "/Results.txt").value_or(""));
        if (lines.size() >= at_least)
            break;
        std::this_thread::sleep_for(200ms);
    }
    return lines;
}

// Looks again without a pause until the lamp matches; false means that it did not within the
// timeout.
bool Lamp_Becomes(Window_Id window, const Design_Rect& lamp, Lamp_Look look, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline)
        if (Look_Of_Lamp(window, lamp) == look)
            return true;
    return false;
}

// Both runs share the directory, the meter and the peer. Each run has its own block, so the first
// program has ended before the second starts in the same folder, where two copies at once are
// refused.
TEST(Session, Output_Calibration_Exit_And_The_Next_Start)
{
    const std::string directory = Make_Working_Directory();
    Meter_Stand_In meter(directory + "/meter", {"--rate", "10", "--fixed", "--count", "16000"});
    Peer_Stand_In peer(directory + "/peer");
    Write_File(directory + "/saved_settings.cfg", "0\n0\n0\n" + meter.Path() + "\n" + peer.Path() + "\n140\n200\n");

    {
        SCOPED_TRACE("first run");
        Oscarel_Run run(directory);
        const Window_Id main_window = run.Wait_Until_Started(false);
        const Screen_Rect main_place = Frame_Geometry(main_window);
        EXPECT_EQ(main_place.top, 140);
        EXPECT_EQ(main_place.left, 200);
        EXPECT_TRUE(run.Windows(Message_Box_Title).empty());
        run.Connect(meter.Device());

        const Window_Id output_window = run.Open_Window(Main_Window::Save_Data_Button, Output_Window::Title);
        const Screen_Rect output_place = Settled_Geometry(output_window);
        EXPECT_EQ(output_place.left, main_place.left + 50);
        EXPECT_EQ(output_place.top, main_place.top + 300);
        // The main window is disabled meanwhile: "Set Zero dBr" does nothing
        // (the records below still have dBr equal to dBm).
        Click(main_window, Main_Window::Zero_Button);
        Click(output_window, Output_Window::Save_Data_CheckBox_Tick);
        Click(output_window, Output_Window::Send_Data_CheckBox_Tick);
        Click(output_window, Output_Window::Send_Data_to_Clipboard_CheckBox_Tick);
        // Looked at before Accept, while a refusal of the port ticked above would still have its
        // message box up.
        EXPECT_TRUE(run.Windows(Message_Box_Title).empty()) << "the transfer port did not open";
        Click(output_window, Output_Window::Accept_Button);
        EXPECT_TRUE(run.Wait_Until_No_Window(Output_Window::Title, 10s));

        // The data file: a line at once, then one a second.
        const std::vector<std::string> lines = Data_File_Lines(directory, 3);
        // The first line comes at once and the others a second apart, so three lines also show
        // that the interval repeats.
        ASSERT_GE(lines.size(), 3u);
        for (const std::string& line : lines) {
            EXPECT_TRUE(std::regex_match(line, Record_Shape)) << line;
            EXPECT_EQ(Fields_Of(line).at(4), "16000") << line;
        }

        // The clipboard: the latest record and CR LF.
        const auto copied = Clipboard_Record_With_Count("16000");
        ASSERT_TRUE(copied);
        EXPECT_TRUE(std::regex_match(*copied, Record_Shape)) << *copied;
        const std::vector<std::string> fields = Fields_Of(*copied);
        // With the zero at 0 dBm both fields have the same text; a zero set from this reading
        // would have brought dBr to 0.
        EXPECT_EQ(fields.at(3), fields.at(2)) << "the zero was set while the main window was disabled";

        // The peer asks with "T" and gets one line.
        peer.Send("T");
        const std::string answer = peer.Next_Line(10s);
        ASSERT_TRUE(answer.ends_with("\r\n")) << answer;
        EXPECT_TRUE(std::regex_match(answer.substr(0, answer.size() - 2), Record_Shape)) << answer;
        // The meter sends ten records a second, so a program that sent without being asked would
        // show up within this second.
        EXPECT_EQ(peer.Received_Within(1s), "");

        // Enabled again, the main window takes "Set Zero dBr".
        Click(main_window, Main_Window::Zero_Button);
        // Compared as a number, so the sign in front of 0.00 does not matter.
        EXPECT_TRUE(Clipboard_Record_Once([](const std::vector<std::string>& f) { return std::stod(f.at(3)) == 0; }));

        // Calibration: 0.1 at count 1000 and 1.1 at count 11000.
        const auto calibration_window = run.Open_Window(Main_Window::Calibrate_Button, Calibration_Window::Title);
        const Screen_Rect calibration_place = Settled_Geometry(calibration_window);
        EXPECT_EQ(calibration_place.left, main_place.left);
        EXPECT_EQ(calibration_place.top, main_place.top + 300);
        meter.Command("count 1000");
        // Capture has to wait until the window shows the new count; clicked too early, it could
        // take the 16000 sent before. The clipboard output ticked earlier is still on and tells
        // when.
        ASSERT_TRUE(Clipboard_Record_With_Count("1000"));
        Click(calibration_window, Calibration_Window::Capture_Low_Button);
        Type_Into(calibration_window, Calibration_Window::Low_Display_Point_Edit, "0.1");
        meter.Command("count 11000");
        ASSERT_TRUE(Clipboard_Record_With_Count("11000"));
        Click(calibration_window, Calibration_Window::Capture_High_Button);
        Type_Into(calibration_window, Calibration_Window::High_Display_Point_Edit, "1.1");
        // The slope is (1.1 - 0.1) / (11000 - 1000) = 0.0001 and the offset 0.1 - 1000 * 0.0001 =
        // 0, the first two values expected in the settings file below.
        Click(calibration_window, Calibration_Window::Apply_Button);
        EXPECT_TRUE(run.Wait_Until_No_Window(Calibration_Window::Title, 10s));
        EXPECT_TRUE(Lamp_Becomes(main_window, Main_Window::Calibrated_Label, Lamp_Look::Lit, 10s));
        // The line goes through the high point, so count 11000 now reads 1.1 V.
        EXPECT_TRUE(Clipboard_Record_Once([](const std::vector<std::string>& f) { return f.at(0) == "1.1000"; }));

        // Taken before the click, so the time covers the whole of Exit. The wait allows 30 s, well
        // over the 5 s limit, so a slow exit is reported as slow and not as a hang.
        const auto asked = std::chrono::steady_clock::now();
        Click(main_window, Main_Window::Exit_Button);
        const auto status = run.Wait_For_End(30s);
        const auto took = std::chrono::steady_clock::now() - asked;
        ASSERT_EQ(status, std::optional<int>(0));
        EXPECT_LT(took, 5s) << "Exit with the transfer port open";
        std::printf("Exit with both ports open took %lld ms\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    }

    const auto settings = Read_File(directory + "/saved_settings.cfg");
    ASSERT_TRUE(settings);
    const std::vector<std::string> saved{"0.0001", "0", "4", meter.Path(), peer.Path(), "140", "200"};
    EXPECT_EQ(Lines_Of_Text(*settings), saved);

    // Every line of the data file is a record, and none came sooner than a
    // second after the one before.
    const std::vector<std::string> lines = Lines_Of_Text(Read_File(directory + "/Results.txt").value_or(""));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], Record_Shape)) << lines[i];
        if (i > 0) {
            // Adding a day before the remainder handles midnight: from 23:59:59 to 00:00:00 is 0 -
            // 86399 + 86400 = 1.
            const int gap = (Seconds_Of(lines[i]) - Seconds_Of(lines[i - 1]) + 86400) % 86400;
            EXPECT_GE(gap, 1) << lines[i - 1] << " / " << lines[i];
            // The upper bound shows that saving went on while the calibration window was open.
            EXPECT_LE(gap, 10) << lines[i - 1] << " / " << lines[i];
        }
    }

    {
        SCOPED_TRACE("second run");
        Oscarel_Run run(directory);
        const Window_Id main_window = run.Wait_Until_Started(false);
        // A message could come up a little after the window, so its absence is checked only after
        // a second.
        std::this_thread::sleep_for(1s);
        EXPECT_TRUE(run.Windows(Message_Box_Title).empty()) << "a message at the start with a good settings file";
        const Screen_Rect main_place = Frame_Geometry(main_window);
        EXPECT_EQ(main_place.top, 140);
        EXPECT_EQ(main_place.left, 200);
        // Checked before Connect, so the lamp can be lit only from the settings file.
        EXPECT_EQ(Look_Of_Lamp(main_window, Main_Window::Calibrated_Label), Lamp_Look::Lit);

        // The meter port came back into its box, and the calibration into
        // the readouts: the meter still sends 11000.
        run.Connect(meter.Device());
        const Window_Id output_window = run.Open_Window(Main_Window::Save_Data_Button, Output_Window::Title);
        // The settings file has no line for the ticks, so the clipboard output has to be ticked
        // again in each run.
        Click(output_window, Output_Window::Send_Data_to_Clipboard_CheckBox_Tick);
        Click(output_window, Output_Window::Accept_Button);
        EXPECT_TRUE(Clipboard_Record_Once([](const std::vector<std::string>& f) { return f.at(0) == "1.1000"; }));

        Click(main_window, Main_Window::Exit_Button);
        ASSERT_EQ(run.Wait_For_End(30s), std::optional<int>(0));
    }
    const auto resaved = Read_File(directory + "/saved_settings.cfg");
    ASSERT_TRUE(resaved);
    // Reading the settings and writing them back changes nothing: 0.0001 comes out as the same
    // text, and the window's place does not drift from one run to the next.
    EXPECT_EQ(Lines_Of_Text(*resaved), saved);
}

}  // namespace
