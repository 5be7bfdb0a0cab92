// The received chunk shows what the meter sent from its corner of the volts
// bezel up to the bezel's edges: however tall or long the chunk, nothing of
// it lands on the readouts or on the panel around the bezel.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"
#include "tests/binary/oscarel_run.h"
#include "tests/binary/x_session.h"
#include "tests/support/stand_ins.h"

namespace {

using namespace std::chrono_literals;

// Below the volts bezel: the panel, the lower bevel, the dB bezel and its
// three readouts. Right of it: the panel up to the window's edge.
constexpr Design_Box Volts_Bezel = Main_Form_Layout::Bezel_Shape;
constexpr Design_Box Upper_Bevel = Main_Form_Layout::Bevel1;
constexpr Design_Rect Below_The_Volts_Bezel =
    Design_Rect(Design_Box{Upper_Bevel.left, Volts_Bezel.Bottom() + 1, Upper_Bevel.width,
                           Main_Form_Layout::Bevel2.Bottom() - (Volts_Bezel.Bottom() + 1)});
constexpr Design_Rect Right_Of_The_Volts_Bezel = Design_Rect(Design_Box{
    Volts_Bezel.Right() + 1, Upper_Bevel.top, Main_Form_Layout::Client_Area.width - 2 - (Volts_Bezel.Right() + 1),
    Volts_Bezel.Bottom() + 1 - Upper_Bevel.top});

TEST(Received_Chunk, Stays_Within_Its_Bezel_Whatever_The_Chunk)
{
    Meter_Session session({"--rate", "10", "--fixed", "--count", "19753", "--range", "3"},
                          [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); });
    auto& [directory, meter, run, main_window] = session;
    run.Connect(meter.Device());
    const auto lit_deadline = std::chrono::steady_clock::now() + 20s;
    while (Grab(On_Screen(main_window, Below_The_Volts_Bezel)).Count(Lamp_Lit) < 100 &&
           std::chrono::steady_clock::now() < lit_deadline)
        std::this_thread::sleep_for(20ms);
    meter.Quiet();
    const Pixels below = Grab(On_Screen(main_window, Below_The_Volts_Bezel));
    const Pixels right = Grab(On_Screen(main_window, Right_Of_The_Volts_Bezel));
    ASSERT_GE(below.Count(Lamp_Lit), 100) << "the dB readouts never lit";

    // Each holds the same reading, so the readouts themselves stay as they are.
    const char* const chunks[] = {
        "19753,3\\r\\n19753,3\\r\\n",
        // Line separators (U+2028) make a tall text.
        "19753,3\\xe2\\x80\\xa8A\\xe2\\x80\\xa8B\\xe2\\x80\\xa8C\\xe2\\x80\\xa8D\\xe2\\x80\\xa8E\\xe2\\x80\\xa8F\\r\\n",
        "19753,3 and a tail much longer than the bezel is wide, to the end of the line\\r\\n",
    };
    for (const char* chunk : chunks) {
        SCOPED_TRACE(chunk);
        // The DATA RECEIVED lamp changes with each chunk the window takes.
        const Lamp_Look lamp_before = Look_Of_Lamp(main_window, Main_Window::Data_Received_Label);
        meter.Command(std::string("raw ") + chunk);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (Look_Of_Lamp(main_window, Main_Window::Data_Received_Label) == lamp_before &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        ASSERT_NE(Look_Of_Lamp(main_window, Main_Window::Data_Received_Label), lamp_before)
            << "the window never took the chunk";
        EXPECT_TRUE(Grab(On_Screen(main_window, Below_The_Volts_Bezel)).rgb == below.rgb)
            << "the received chunk was drawn below its bezel";
        EXPECT_TRUE(Grab(On_Screen(main_window, Right_Of_The_Volts_Bezel)).rgb == right.rgb)
            << "the received chunk was drawn right of its bezel";
    }

    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

}  // namespace
