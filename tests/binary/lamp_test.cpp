// The lamps as the screen shows them: DATA RECEIVED dim until connected, then
// blinking with the records; the others dim while nothing lights them.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "tests/binary/controls.h"
#include "tests/binary/oscarel_run.h"
#include "tests/binary/stand_ins.h"
#include "tests/binary/x_session.h"

namespace {

using namespace std::chrono_literals;

TEST(Lamps, Data_Received_Blinks_Once_Connected)
{
    const std::string directory = Make_Working_Directory();
    Meter_Stand_In meter(directory, {"--rate", "10"});
    Write_File(directory + "/saved_settings.cfg", "0\n0\n0\n" + meter.Path() + "\n\n78\n67\n");
    Oscarel_Run run(directory);
    const Window_Id main_window = run.Wait_Until_Started(false);

    for (int grab = 0; grab < 3; ++grab) {
        EXPECT_EQ(Look_Of_Lamp(main_window, Main_Window::Data_Received_Label), Lamp_Look::Dim);
        std::this_thread::sleep_for(100ms);
    }

    run.Connect(meter.Device());
    // The lamp changes with every record; screenshots taken at times that
    // have nothing to do with the records catch it both ways.
    std::map<Lamp_Look, int> looks;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while ((looks[Lamp_Look::Lit] < 2 || looks[Lamp_Look::Dim] < 2) && std::chrono::steady_clock::now() < deadline)
        ++looks[Look_Of_Lamp(main_window, Main_Window::Data_Received_Label)];
    EXPECT_GE(looks[Lamp_Look::Lit], 2);
    EXPECT_GE(looks[Lamp_Look::Dim], 2);
    EXPECT_EQ(looks[Lamp_Look::Neither], 0);

    // No calibration was loaded and no output is on.
    EXPECT_EQ(Look_Of_Lamp(main_window, Main_Window::Calibrated_Label), Lamp_Look::Dim);
    EXPECT_EQ(Look_Of_Lamp(main_window, Main_Window::Data_Saved_Label), Lamp_Look::Dim);

    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

}  // namespace
