// The meter ends each record with CR LF. A sender held up between the two
// (a loaded machine, a USB adapter's packet boundary) must not have its LF
// read as a chunk of its own: alone, it does not convert and stops the loop.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <unistd.h>

#include "measure/core/serial_port.h"
#include "tools/pty_link.h"

namespace {

using namespace std::chrono_literals;

TEST(Serial_Record_End, A_Record_Held_Up_Between_CR_And_LF_Is_Read_Whole)
{
    const std::string link = "/tmp/oscarel-record-end-" + std::to_string(getpid());
    for (const auto held_up : {3ms, 8ms}) {
        SCOPED_TRACE(held_up.count());
        Pty_Link meter(link);
        TSerial_Port port;
        port.Device = link;
        port.Open();
        std::thread sender([&] {
            std::this_thread::sleep_for(50ms);  // the wait below is under way
            meter.Send("16002,4\r");
            std::this_thread::sleep_for(held_up);
            meter.Send("\n");
        });
        const Line_State state = port.Wait_For_Data(3000);
        const std::string chunk = port.Read_Data();
        sender.join();
        EXPECT_EQ(state, Line_State::Data);
        EXPECT_EQ(chunk, "16002,4\r\n");
    }
}

}  // namespace
