// A meter unplugged while connected: the readouts dim, so that the last
// values are not read as the meter's, and light again when it is back.
#include <gtest/gtest.h>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"

namespace {

using namespace std::chrono_literals;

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
