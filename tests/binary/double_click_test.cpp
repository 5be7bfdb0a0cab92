// A double-click on a button that opens a window: the window opens over the
// button, and the second click must not act on what lies under it there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"

namespace {

using namespace std::chrono_literals;

// Two clicks a quarter of a second apart, well within a double-click, at
// the point of the main window; the window the first opens is mapped in
// between.
Window_Id Double_Click_Open(const Oscarel_Run& run, double design_left, double design_top, const std::string& title)
{
    const Screen_Rect point = On_Screen(run.Main_Window(), {design_left, design_top, 0, 0});
    Run_Command({"xdotool", "mousemove", "--sync", std::to_string(point.left), std::to_string(point.top), "click",
                 "--repeat", "2", "--delay", "250", "1"});
    const auto window = run.Wait_For_Window(title, 20s);
    if (!window)
        throw std::runtime_error("the window \"" + title + "\" does not open");
    Settled_Geometry(*window);
    return *window;
}

bool Inside(const Design_Rect& rect, double left, double top)
{
    return left >= rect.left && left < rect.left + rect.width && top >= rect.top && top < rect.top + rect.height;
}

// The second click lands on "Enable Data Saving to File".
TEST(Double_Click, On_Output_Data_Leaves_Data_Saving_Unticked)
{
    Meter_Session session({"--rate", "10", "--fixed", "--count", "16000"},
                          [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
    auto& [directory, meter, run, main_window] = session;
    run.Connect(meter.Device());
    // The output window opens 50 pixels right of the main window and 300
    // lower: this point of the check box lies over the button's lower part.
    const double left = 180 + 50 / Display_Scale();
    const double top = 117 + 300 / Display_Scale();
    ASSERT_TRUE(Inside(Main_Window::Save_Data_Button, left, top));
    const Window_Id output_window = Double_Click_Open(run, left, top, Output_Window::Title);
    Click(output_window, Output_Window::Send_Data_to_Clipboard_CheckBox_Tick);
    Click(output_window, Output_Window::Accept_Button);
    ASSERT_TRUE(run.Wait_Until_No_Window(Output_Window::Title, 10s));
    // A pass that offers the clipboard a record has passed the data file's
    // gate first.
    ASSERT_TRUE(Clipboard_Once([](const std::string& text) { return Is_Record_Of_Count(text, "16000"); }))
        << "no record reached the clipboard";
    EXPECT_FALSE(std::filesystem::exists(directory + "/Results.txt")) << "the second click ticked data saving";

    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

// The second click lands on "Capture Low-End ADC Value": it would take the
// reading of the moment as the low end.
TEST(Double_Click, On_Calibrate_Captures_Nothing)
{
    Meter_Session session({"--rate", "10", "--fixed", "--count", "16000"},
                          [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
    auto& [directory, meter, run, main_window] = session;
    run.Connect(meter.Device());
    const Design_Rect& button = Main_Window::Calibrate_Button;
    const Window_Id calibration_window = Double_Click_Open(run, button.left + button.width / 2,
                                                           button.top + button.height / 2, Calibration_Window::Title);
    meter.Quiet();
    Type_Into(calibration_window, Calibration_Window::Low_Display_Point_Edit, "0");
    Type_Into(calibration_window, Calibration_Window::High_Display_Point_Edit, "1.1");
    Click(calibration_window, Calibration_Window::Capture_High_Button);
    const Lamp_Look before = Look_Of_Lamp(main_window, Main_Window::Data_Received_Label);
    meter.Command("raw 11000,4\\r\\n");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (Lamp_Look now = before; now == before || now == Lamp_Look::Neither;
         now = Look_Of_Lamp(main_window, Main_Window::Data_Received_Label))
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the high-end record was not read";
    Click(calibration_window, Calibration_Window::Apply_Button);
    ASSERT_TRUE(run.Wait_Until_No_Window(Calibration_Window::Title, 10s)) << "Apply was refused";

    Click(main_window, Main_Window::Exit_Button);
    ASSERT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
    const auto lines = Lines_Of_Text(Read_File(directory + "/saved_settings.cfg").value_or(""));
    ASSERT_EQ(lines.size(), 7u);
    // From the low end never captured (a count of 0) to 11000 at 1.1 V.
    EXPECT_NEAR(std::strtod(lines[0].c_str(), nullptr), 1.1 / 11000, 1e-12) << "slope " << lines[0];
}

}  // namespace
