// The meter and the peer unplugged and plugged back (their stand-ins ended
// and started again on the same link) while the window runs.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"

namespace {

using namespace std::chrono_literals;

// Generous: a loaded kernel has been seen to hold a pseudo-terminal's bytes
// for seconds.
constexpr auto Answer_Limit = 30s;

void Wait_Until_Held_Open(const Oscarel_Run& run, const std::string& device)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!run.Holds_Open(device)) {
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("the program does not open " + device + " again");
        std::this_thread::sleep_for(50ms);
    }
}

std::unique_ptr<Meter_Stand_In> Silent_Meter(const std::string& link)
{
    auto meter = std::make_unique<Meter_Stand_In>(link, std::vector<std::string>{"--fixed"});
    meter->Command("silent");
    return meter;
}

// The bytes that come first after the port was opened are the tail of a
// record the meter was sending when the window opened it: with the peer's
// "T" waiting, the first record the window takes is the whole one after.
void Expect_The_Tail_Skipped(Meter_Stand_In& meter, Peer_Stand_In& peer, const std::string& tail)
{
    peer.Send("T");
    // No pass runs while the meter is silent: the "T" waits on the port.
    const auto deadline = std::chrono::steady_clock::now() + Answer_Limit;
    while (peer.Everything_Sent_Was_Read()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the peer's T does not reach the port";
        std::this_thread::sleep_for(10ms);
    }
    meter.Command("raw " + tail);
    // Read as a chunk of its own, as when it is all that came.
    meter.Quiet();
    meter.Command("raw 16000,4\\r\\n");
    const std::string answer = peer.Next_Line(Answer_Limit);
    EXPECT_TRUE(Is_Record_Of_Count(answer, "16000"))
        << "after the tail \"" << tail << "\" the peer got \"" << answer << "\"";
}

TEST(Replug, Nothing_Before_The_First_Line_End_After_An_Open_Is_A_Reading)
{
    const std::string directory = Make_Working_Directory();
    auto meter = Silent_Meter(directory + "/meter");
    Peer_Stand_In peer(directory + "/peer");
    Write_File(directory + "/saved_settings.cfg", Settings(meter->Path(), peer.Path(), 78, 67));
    Oscarel_Run run(directory);
    run.Wait_Until_Started(false);
    Answer_The_Peer(run);
    run.Connect(meter->Device());
    // A tail without digits stopped the loop with an invalid-integer box.
    Expect_The_Tail_Skipped(*meter, peer, ",4\\r\\n");

    for (const char* tail : {"2345,4\\r\\n", "5,4\\r\\n"}) {
        SCOPED_TRACE(tail);
        meter.reset();
        meter = Silent_Meter(directory + "/meter");
        Wait_Until_Held_Open(run, meter->Device());
        Expect_The_Tail_Skipped(*meter, peer, tail);
    }
    EXPECT_TRUE(run.Windows(Message_Box_Title).empty()) << "a box came up";

    Click(run.Main_Window(), Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

TEST(Replug, A_Peer_That_Comes_Back_Is_Answered_Again)
{
    const std::string directory = Make_Working_Directory();
    Meter_Stand_In meter(directory + "/meter", {"--rate", "20", "--fixed", "--count", "16000"});
    auto peer = std::make_unique<Peer_Stand_In>(directory + "/peer");
    Write_File(directory + "/saved_settings.cfg", Settings(meter.Path(), peer->Path(), 78, 67));
    Oscarel_Run run(directory);
    run.Wait_Until_Started(false);
    run.Connect(meter.Device());
    Answer_The_Peer(run);

    for (int plugged = 1; plugged <= 3; ++plugged) {
        SCOPED_TRACE("plugged in " + std::to_string(plugged) + " times");
        if (plugged > 1) {
            peer.reset();
            peer = std::make_unique<Peer_Stand_In>(directory + "/peer");
            Wait_Until_Held_Open(run, peer->Device());
        }
        peer->Send("T");
        const std::string answer = peer->Next_Line(Answer_Limit);
        EXPECT_TRUE(Is_Record_Of_Count(answer, "16000")) << "the peer got \"" << answer << "\" for its T";
    }
    EXPECT_TRUE(run.Windows(Message_Box_Title).empty()) << "a box came up";

    Click(run.Main_Window(), Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

}  // namespace
