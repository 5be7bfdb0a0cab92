// The readouts redraw only the characters that change, onto what the screen
// already shows. After readings of every length, a window must show exactly
// what a fresh window shows for the same last record: not a pixel of an
// earlier reading may be left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"

namespace {

using namespace std::chrono_literals;

// The volts readout above the lamps, the received chunk beside them, and the dB
// bezel with its three readouts; not the lamps, which change with every chunk.
// The volts readout stops 2 pixels above the lamps; the received chunk reaches
// from a pixel outside its own box to a pixel inside the bezel's edges.
constexpr Design_Box Volts_Bezel = Main_Form_Layout::Bezel_Shape;
constexpr Design_Box Raw = Main_Form_Layout::Raw_Rx_Data_Label;
constexpr Design_Rect Volts_Readout =
    Design_Rect(Design_Box{Volts_Bezel.left, Volts_Bezel.top, Volts_Bezel.width,
                           Main_Form_Layout::Data_Received_Label.top - 2 - Volts_Bezel.top});
constexpr Design_Rect Received_Chunk = Design_Rect(Design_Box{
    Raw.left - 1, Raw.top - 2, Volts_Bezel.Right() - 1 - (Raw.left - 1), Volts_Bezel.Bottom() - 1 - (Raw.top - 2)});
constexpr Design_Rect dB_Readouts = Design_Rect(Main_Form_Layout::Bezel_Shape1);
constexpr Design_Rect Readout_Areas[] = {Volts_Readout, Received_Chunk, dB_Readouts};

constexpr const char* Last_Count = "17321";

std::vector<Pixels> Readouts_Seen(Window_Id main_window)
{
    std::vector<Pixels> seen;
    for (const Design_Rect& area : Readout_Areas)
        seen.push_back(Grab(On_Screen(main_window, area)));
    return seen;
}

int Pixels_Differing(const Pixels& a, const Pixels& b)
{
    if (a.width != b.width || a.height != b.height)
        return a.width * a.height;
    int differing = 0;
    for (std::size_t byte = 0; byte + 2 < a.rgb.size(); byte += 3)
        differing += std::equal(a.rgb.begin() + byte, a.rgb.begin() + byte + 3, b.rgb.begin() + byte) ? 0 : 1;
    return differing;
}

bool Same(const std::vector<Pixels>& a, const std::vector<Pixels>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Pixels_Differing(a[i], b[i]) != 0)
            return false;
    return true;
}

void Wait_For_Records(Meter_Stand_In& meter, long long how_many)
{
    const long long until = meter.Records_Sent() + how_many;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (meter.Records_Sent() < until)
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the meter stand-in sent no more records";
}

void Exit(Meter_Session& session)
{
    Click(session.main_window, Main_Window::Exit_Button);
    EXPECT_EQ(session.run.Wait_For_End(20s), std::optional<int>(0));
}

TEST(Readouts_On_Screen, After_Readings_Of_Every_Length_Show_What_A_Fresh_Window_Shows)
{
    const auto settings = [](const std::string& meter_port) { return Settings(meter_port, "", 78, 67); };

    // What a window shows that has only ever had the last record.
    std::vector<Pixels> fresh;
    {
        Meter_Session session({"--rate", "100", "--fixed", "--count", Last_Count, "--range", "4"}, settings);
        session.run.Connect(session.meter.Device());
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (Grab(On_Screen(session.main_window, dB_Readouts)).Count(Lamp_Lit) < 100)
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the dB readouts never lit";
        session.meter.Quiet();
        fresh = Readouts_Seen(session.main_window);
        Exit(session);
    }

    Meter_Session session({"--rate", "100", "--noise", "50", "--range", "4"}, settings);
    auto& [directory, meter, run, main_window] = session;
    run.Connect(meter.Device());
    // Readings short and long, negative, on other ranges, each moving.
    const std::vector<std::pair<const char*, const char*>> counts_and_ranges = {
        {"16000", "4"}, {"5", "0"}, {"32000", "9"}, {"-900", "2"}, {"70", "6"}, {"12345", "1"}, {"300", "4"},
    };
    for (const auto& [count, range] : counts_and_ranges) {
        meter.Command(std::string("count ") + count);
        meter.Command(std::string("range ") + range);
        Wait_For_Records(meter, 30);
    }
    meter.Command("noise 0");
    meter.Command("fixed");
    meter.Command(std::string("count ") + Last_Count);
    meter.Command("range 4");
    Wait_For_Records(meter, 10);
    meter.Quiet();

    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::vector<Pixels> seen = Readouts_Seen(main_window);
    while (!Same(seen, fresh) && std::chrono::steady_clock::now() < deadline)
        seen = Readouts_Seen(main_window);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(Pixels_Differing(seen[i], fresh[i]), 0) << "pixels of earlier readings left in readout area " << i;
    Exit(session);
}

}  // namespace
