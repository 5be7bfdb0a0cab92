// The lamps as the screen shows them: DATA RECEIVED dim until connected, then
// blinking with the records; the others dim while nothing lights them.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <thread>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"
#include "tests/binary/oscarel_run.h"
#include "tests/binary/x_session.h"
#include "tests/support/stand_ins.h"

namespace {

using namespace std::chrono_literals;

TEST(Lamps, Data_Received_Blinks_Once_Connected)
{
    Meter_Session session({"--rate", "10"},
                          [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
    auto& [directory, meter, run, main_window] = session;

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

// A saved line lights DATA SAVED, and the next pass dims it once it gets to
// its event processing, that is once the next record has come. With a
// record every 250 ms the lamp is lit for nearly a quarter of the time, and
// screenshots at random moments see it so about that often.
TEST(Lamps, Data_Saved_Stays_Lit_Until_The_Next_Record)
{
    Meter_Session session({"--rate", "4"},
                          [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
    auto& [directory, meter, run, main_window] = session;
    run.Connect(meter.Device());

    Click(main_window, Main_Window::Save_Data_Button);
    const auto output_window = run.Wait_For_Window(Output_Window::Title, 20s);
    ASSERT_TRUE(output_window);
    Click(*output_window, Output_Window::Save_Data_CheckBox_Tick);
    Click(*output_window, Output_Window::Accept_Button);
    ASSERT_TRUE(run.Wait_Until_No_Window(Output_Window::Title, 10s));

    constexpr int Grabs = 80;
    std::map<Lamp_Look, int> looks;
    for (int grab = 0; grab < Grabs; ++grab)
        ++looks[Look_Of_Lamp(main_window, Main_Window::Data_Saved_Label)];
    std::printf("DATA SAVED lit in %d of %d screenshots\n", looks[Lamp_Look::Lit], Grabs);
    // A tenth leaves a wide margin below the quarter expected.
    EXPECT_GE(looks[Lamp_Look::Lit], Grabs / 10);
    EXPECT_GE(looks[Lamp_Look::Dim], Grabs / 2);
    EXPECT_GE(Lines_Of_Text(Read_File(directory + "/Results.txt").value_or("")).size(), 2u);

    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

}  // namespace
