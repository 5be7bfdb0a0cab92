// A meter unplugged while connected: the readouts dim, so that the last
// values are not read as the meter's, and light again when it is back.
#include <gtest/gtest.h>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"

namespace {

using namespace std::chrono_literals;

// The middle of the dBm readout, inside the bezel's outline.
constexpr Design_Box dBm_Readout = Main_Form_Layout::dBm_Value_Label;
constexpr Design_Rect dBm_Readout_Text = Design_Rect(Design_Box{
    dBm_Readout.left + (dBm_Readout.width - 180) / 2, dBm_Readout.top + (dBm_Readout.height - 26) / 2, 180, 26});

bool Readout_Becomes(Window_Id main_window, Lamp_Look look)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline)
        if (Look_Of_Lamp(main_window, dBm_Readout_Text) == look)
            return true;
    return false;
}

TEST(Meter_Gone, The_Readouts_Dim_While_It_Is_Unplugged)
{
    Meter_Session session({"--rate", "10", "--fixed", "--count", "16000"},
                          [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
    auto& [directory, meter, run, main_window] = session;
    run.Connect(meter.Device());
    ASSERT_TRUE(Readout_Becomes(main_window, Lamp_Look::Lit)) << "the readouts did not light on connecting";
    meter.Stop();
    EXPECT_TRUE(Readout_Becomes(main_window, Lamp_Look::Dim)) << "the readouts stay lit with the meter gone";

    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

}  // namespace
