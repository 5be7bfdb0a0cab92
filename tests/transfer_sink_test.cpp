/*
 * Checks how the transfer port answers requests, with a real pseudo-terminal in place of the
 * serial line. A test writes as the peer on the master end, makes one pass with Offer, then reads
 * on the master end what came back. Peer_Sends returns only when the port holds all bytes sent, so
 * a pass sees a known input. The tally behind that wait is shared with Offer, which clears it when
 * a pass is expected to empty the port.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "measure/core/serial_port.h"
#include "output/core/transfer_sink.h"

namespace {

using namespace std::chrono_literals;

const std::string Record = "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07";

// A pseudo-terminal: the port under test opens its slave end like a real
// serial device, and the test plays the peer on the master end.
class Transfer_Sink_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The slave end can be opened only after grantpt and unlockpt, so the port is opened last.
        // O_NOCTTY keeps the terminal from becoming the test's controlling one.
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        char name[128];
        ASSERT_EQ(ptsname_r(master_, name, sizeof name), 0);
        port_.Device = name;
        port_.BaudRate = 9600;
        port_.Open();
        ASSERT_TRUE(port_.Active());
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a failed SetUp, so master_ may still be -1 here.
        port_.Close();
        if (master_ >= 0) {
            close(master_);
        }
    }

    // The peer sends, and the test waits until the port holds all it has
    // been sent so far: a pty hands bytes over asynchronously, and a loaded
    // kernel has been seen to hold them back for seconds.
    void Peer_Sends(const std::string& bytes)
    {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        expected_held_ += static_cast<int>(bytes.size());
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (Held() < expected_held_) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "bytes did not arrive";
            std::this_thread::sleep_for(1ms);
        }
    }

    // Counts the bytes waiting in the port without taking them. The -1 of a failed call is below
    // every tally, so Peer_Sends goes on waiting until its deadline.
    int Held() const
    {
        int count = 0;
        if (ioctl(port_.Handle(), FIONREAD, &count) != 0) {
            return -1;
        }
        return count;
    }

    void Offer(bool send_checked = true, bool output_enabled = true)
    {
        Offer_To_Transfer_Port(send_checked, output_enabled, port_, Record);
        // A pass with either flag off leaves the input where it is, so the tally stays. After one
        // unread "T", the next Peer_Sends("T") then waits for 2 bytes, not 1.
        if (send_checked && output_enabled) {
            expected_held_ = 0;
        }
    }

    // All the peer receives until the line stays quiet for quiet_ms.
    std::string Peer_Receives(int quiet_ms = 150)
    {
        std::string received;
        pollfd p{master_, POLLIN, 0};
        // The quiet time starts again after each chunk. An empty result therefore always costs the
        // full quiet_ms, unless the terminal reports something other than input.
        while (poll(&p, 1, quiet_ms) > 0 && (p.revents & POLLIN) != 0) {
            char buffer[512];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return received;
    }

    int master_ = -1;
    int expected_held_ = 0;
    TSerial_Port port_;
};

TEST_F(Transfer_Sink_Test, A_Lone_T_Gets_Exactly_One_Line_Ending_In_Cr_Lf)
{
    Peer_Sends("T");
    Offer();
    EXPECT_EQ(Peer_Receives(), Record + "\r\n");
    EXPECT_FALSE(port_.Data_Waiting());
}

TEST_F(Transfer_Sink_Test, Each_Request_Gets_Its_Own_Answer)
{
    for (int i = 0; i < 3; ++i) {
        Peer_Sends("T");
        Offer();
        EXPECT_EQ(Peer_Receives(), Record + "\r\n") << i;
    }
}

TEST_F(Transfer_Sink_Test, Anything_But_A_Lone_T_Is_Read_And_Dropped)
{
    // The last entry needs its explicit length: as a plain literal it would end at the NUL and
    // become "T", a valid request. Waiting for all bytes matters here too, since "T\r" seen half
    // arrived would also be a lone T.
    for (const std::string& bytes : std::initializer_list<std::string>{"t", "TT", "T\r\n", "T\r", "T\n", "\rT", " T",
                                                                       "x", std::string("T\0", 2)}) {
        Peer_Sends(bytes);
        Offer();
        EXPECT_EQ(Peer_Receives(), "") << '"' << bytes << '"';
        EXPECT_FALSE(port_.Data_Waiting()) << '"' << bytes << '"';
    }
}

TEST_F(Transfer_Sink_Test, Two_Requests_Within_One_Pass_Get_Nothing)
{
    Peer_Sends("T");
    Peer_Sends("T");
    Offer();
    EXPECT_EQ(Peer_Receives(), "");
    EXPECT_FALSE(port_.Data_Waiting());
}

TEST_F(Transfer_Sink_Test, A_Shut_Gate_Leaves_The_Bytes_Unread)
{
    // Each of the three shut combinations is tried on the same byte, which must survive them all
    // and still be answered once both flags are on.
    Peer_Sends("T");
    Offer(false, true);
    Offer(true, false);
    Offer(false, false);
    EXPECT_EQ(Held(), 1);
    EXPECT_EQ(Peer_Receives(), "");
    Offer();
    EXPECT_EQ(Peer_Receives(), Record + "\r\n");
}

TEST_F(Transfer_Sink_Test, Bytes_Queued_While_Shut_Are_Read_Together_When_It_Opens)
{
    // Two requests made at different times merge into "TT" when the port is finally read, so
    // neither is answered.
    Peer_Sends("T");
    Offer(false, true);
    Peer_Sends("T");
    Offer(true, false);
    EXPECT_EQ(Held(), 2);
    Offer();
    EXPECT_EQ(Peer_Receives(), "");
    EXPECT_FALSE(port_.Data_Waiting());
}

TEST_F(Transfer_Sink_Test, Nothing_Waiting_Sends_Nothing)
{
    Offer();
    EXPECT_EQ(Peer_Receives(), "");
}

TEST_F(Transfer_Sink_Test, A_Closed_Port_Is_Skipped)
{
    port_.Close();
    EXPECT_NO_THROW(Offer());
    EXPECT_FALSE(port_.Active());
}

}  // namespace
