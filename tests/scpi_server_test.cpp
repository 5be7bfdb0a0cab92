// The SCPI server's transport against raw sockets: the clients that misbehave
// each get a clear outcome while the others are served and the readings go on.
#include "remote/core/scpi_server.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "remote/core/reading_publisher.h"
#include "tests/support/visa_client.h"

namespace {

using namespace std::chrono_literals;

// One connection, with a deadline on every wait.
class Raw_Client {
public:
    explicit Raw_Client(int port) : fd_(Connect_To_Loopback(port)) {}
    // Closing here is how a test hangs up: destroying the object, by leaving scope or by pop_back,
    // ends the connection.
    ~Raw_Client() { close(fd_); }
    // A copy would own the same descriptor, and the two destructors would close it twice.
    Raw_Client(const Raw_Client&) = delete;
    Raw_Client& operator=(const Raw_Client&) = delete;

    void Send(const std::string& bytes)
    {
        for (std::size_t sent = 0; sent < bytes.size();) {
            // A stream socket may take only part of the bytes, so the loop carries on from `sent`.
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
            // SIGPIPE could end the whole test program.
            const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                throw std::runtime_error("the server stopped taking bytes");
            sent += static_cast<std::size_t>(n);
        }
    }
    // The next answer line, or nothing when the connection ends or no line
    // comes within the time.
    std::optional<std::string> Line(std::chrono::milliseconds timeout = 5s)
    {
        // Fixed once for the whole call, so a server that trickles bytes without a newline can't
        // stretch the wait.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // Whatever follows the newline stays in pending_ for the next call. If one recv brings
            // "a\nb\n", this call returns "a" and the next returns "b" without touching the
            // socket.
            if (const auto end = pending_.find('\n'); end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            // The cast drops fractions, so less than a whole millisecond left becomes 0 and counts
            // as a timeout.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd watched{fd_, POLLIN, 0};
            if (left.count() <= 0 || poll(&watched, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char chunk[4096];
            const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            // An orderly close (0) and an error (negative) look the same to the caller as a
            // timeout. An unfinished line stays in pending_.
            if (n <= 0)
                return std::nullopt;
            pending_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    std::string Query(const std::string& line)
    {
        Send(line + "\n");
        // The placeholder lets a failed comparison print something readable, and lets retry loops
        // compare without testing for an empty optional.
        return Line().value_or("(no answer)");
    }
    // True once the server has closed its end.
    bool Closed_By_Server(std::chrono::milliseconds timeout = 5s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd watched{fd_, POLLIN, 0};
            // The deadline is checked only between polls of up to 100 ms, so even a 20 ms timeout
            // can take about 100 ms on a quiet connection.
            if (poll(&watched, 1, 100) > 0) {
                char chunk[65536];
                // Answers still in flight are read and thrown away until the end shows, so Line()
                // can't return them afterwards. A reset connection counts as closed too.
                if (recv(fd_, chunk, sizeof chunk, 0) <= 0)
                    return true;
            }
        }
        return false;
    }
    void Stop_Reading_Small()
    {
        // A small receive buffer fills after few unread answers, so the server's sends back up
        // sooner. The stalling itself comes from the test never calling Line().
        const int small = 4096;
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }

private:
    int fd_ = -1;
    std::string pending_;
};

class Scpi_Server_Test : public ::testing::Test {
protected:
    Scpi_Server_Test()
    {
        // A live reading is in place before the server starts, so FETC? can be answered from the
        // first connection on; for these inputs the tests expect 0.12346.
        publisher.Set_Live(true);
        publisher.Publish(Readout_Inputs{.adc_value = 19753, .range_value = 3});
        // Shortened so that a client that doesn't read is let go well within the 30 s its test
        // waits.
        server.Set_Send_Patience(1s);
        std::string error;
        // A constructor can't use the ASSERT macros, which return from the function, so a failed
        // start is thrown instead.
        if (!server.Start(Listen_Address{"127.0.0.1", "0"}, error))
            throw std::runtime_error(error);
        port = std::stoi(server.Where().substr(server.Where().rfind(':') + 1));
    }

    // Waits until the server has said a line that contains `part`.
    bool Said(const std::string& part, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock lock(said_mutex);
        // The condition is checked before the first wait and `said` is never emptied, so a line
        // said before this call counts as well.
        return said_changed.wait_for(lock, timeout, [&] {
            for (const std::string& line : said)
                if (line.find(part) != std::string::npos)
                    return true;
            return false;
        });
    }

    Reading_Publisher publisher;
    std::mutex said_mutex;
    std::condition_variable said_changed;
    std::vector<std::string> said;
    // Declared after the publisher, the mutex, the condition variable and the list, so it is
    // destroyed before them. Its callback uses them, and moving it above them would let a late
    // message reach dead members.
    Scpi_Server server{publisher, Program_Identity("1.0", "Bench", ""), [this](const std::string& line) {
                           const std::lock_guard lock(said_mutex);
                           said.push_back(line);
                           said_changed.notify_all();
                       }};
    int port = 0;
};

TEST_F(Scpi_Server_Test, ListensOnTheLoopbackByDefault)
{
    std::string error;
    const auto address = Parse_Listen_Address("5025", error);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->host, "127.0.0.1");
    EXPECT_EQ(Parse_Listen_Address("[::]:5025", error)->host, "::");
    EXPECT_EQ(Parse_Listen_Address("0.0.0.0:5025", error)->host, "0.0.0.0");
    // Among these, 70000 is above the highest port, 65535, and "[::1]5025" lacks the colon between
    // host and port.
    for (const char* wrong : {"", "70000", "host:", ":5025", "[::1]5025", "50x25"})
        EXPECT_FALSE(Parse_Listen_Address(wrong, error)) << wrong;
    EXPECT_EQ(server.Where().rfind("127.0.0.1:", 0), 0u);
}

TEST_F(Scpi_Server_Test, AnOverlongLineIsDroppedWithAnErrorAndTheClientServedOn)
{
    Raw_Client client(port);
    // No newline comes until the next send, so the server meets all of this as one unfinished
    // line.
    client.Send(std::string(Scpi_Server::Longest_Line + 100000, 'A'));
    client.Send("\r\n");
    EXPECT_EQ(client.Query("*IDN?\r"), "Oscarel,8920A,0,1.0");
    // The first query takes the error off the queue and the second finds none, so the long line
    // left exactly one error.
    EXPECT_EQ(client.Query("SYST:ERR?"), "-363,\"Input buffer overrun\"");
    EXPECT_EQ(client.Query("SYST:ERR?"), "+0,\"No error\"");
    EXPECT_TRUE(Said("longer than 64 KiB"));
}

TEST_F(Scpi_Server_Test, AClientThatDoesNotReadIsLetGoAndTheOthersAreServed)
{
    Raw_Client stalled(port);
    stalled.Stop_Reading_Small();
    Raw_Client other(port);
    // Queries whose answers are never read, until the server lets go.
    std::string queries;
    // Each line is 48 bytes with 8 queries, so one batch is 48,000 bytes asking for 8,000 answers.
    for (int i = 0; i < 1000; ++i)
        queries += "*IDN?;*IDN?;*IDN?;*IDN?;*IDN?;*IDN?;*IDN?;*IDN?\n";
    std::atomic<bool> done{false};
    // Send blocks once the server stops taking bytes, so it needs its own thread while the other
    // client is checked.
    std::thread sender([&] {
        try {
            while (!done)
                stalled.Send(queries);
        } catch (const std::runtime_error&) {
            // The server has closed the connection.
        }
    });
    EXPECT_EQ(other.Query("FETC?"), "0.12346");
    EXPECT_TRUE(Said("does not read its answers", 30s)) << (said.empty() ? "(nothing said)" : said.back());
    EXPECT_EQ(other.Query("FETC?"), "0.12346");
    done = true;
    sender.join();
}

TEST_F(Scpi_Server_Test, SixtyFourClientsAreServedAndTheNextIsRefused)
{
    std::vector<std::unique_ptr<Raw_Client>> clients;
    for (int i = 0; i < Scpi_Server::Most_Clients; ++i)
        clients.push_back(std::make_unique<Raw_Client>(port));
    // The meter goes on as the clients wait.
    std::atomic<bool> done{false};
    // READ? waits for a fresh reading, so one must keep coming for the clients to be answered.
    std::thread meter([&] {
        while (!done) {
            publisher.Publish(Readout_Inputs{.adc_value = 32767, .range_value = 4});
            std::this_thread::sleep_for(10ms);
        }
    });
    for (auto& client : clients)
        client->Send("READ?\n");
    // 2.0480 belongs to the readings of the thread above; the fixture's own reading would have
    // given 0.12346.
    for (auto& client : clients)
        EXPECT_EQ(client->Line(), "2.0480");

    Raw_Client refused(port);
    EXPECT_TRUE(refused.Closed_By_Server());
    EXPECT_TRUE(Said("already serving 64 clients"));

    // One leaves in the middle of a query; its place is free again once the
    // server has seen it go.
    clients.back()->Send("READ?\n");
    clients.pop_back();
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // A refused attempt yields "(no answer)" and is tried again with a new connection.
    while (answer != "2.0480" && std::chrono::steady_clock::now() < deadline) {
        Raw_Client late(port);
        answer = late.Query("FETC?");
    }
    EXPECT_EQ(answer, "2.0480") << "no place for a client after one left";
    done = true;
    meter.join();
}

TEST_F(Scpi_Server_Test, ForgottenClientsGiveTheirPlacesUpAndRefusalsAreSaidOnceAMinute)
{
    std::vector<std::unique_ptr<Raw_Client>> forgotten;
    for (int i = 0; i < Scpi_Server::Most_Clients; ++i) {
        forgotten.push_back(std::make_unique<Raw_Client>(port));
        // Half of them stop half-way through a line.
        forgotten.back()->Send(i % 2 == 0 ? "*IDN?\n" : "*ID");
    }
    ASSERT_EQ(forgotten.front()->Line(), "Oscarel,8920A,0,1.0");
    // While they are not idle long, a newcomer is refused, and a hundred more
    // refusals make one line.
    for (int i = 0; i < 100; ++i) {
        Raw_Client refused(port);
        EXPECT_TRUE(refused.Closed_By_Server());
    }
    EXPECT_TRUE(Said("none idle"));
    {
        const std::lock_guard lock(said_mutex);
        // The list is read under the lock, since the callback may still add to it.
        EXPECT_EQ(std::count_if(said.begin(), said.end(),
                                [](const std::string& line) { return line.find("refused") != std::string::npos; }),
                  1);
    }
    // Past the idle limit, newcomers take their places, the longest idle first.
    server.Set_Idle_Limit(100ms);
    std::vector<std::unique_ptr<Raw_Client>> newcomers;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Newcomers that were answered are kept open so that they hold their places; one that got no
    // answer is closed at the end of its round.
    while (newcomers.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        auto newcomer = std::make_unique<Raw_Client>(port);
        if (newcomer->Query("*IDN?") == "Oscarel,8920A,0,1.0")
            newcomers.push_back(std::move(newcomer));
    }
    EXPECT_EQ(newcomers.size(), 3u) << "newcomers found no place";
    EXPECT_TRUE(Said("to make room for a new client"));
    // The 61 clients expected to be still connected each use up a full 100 ms poll, so this count
    // takes about 6 s.
    const auto closed = std::count_if(forgotten.begin(), forgotten.end(),
                                      [](const auto& client) { return client->Closed_By_Server(20ms); });
    // Exactly three closed means that each newcomer cost one forgotten client its place and no
    // more.
    EXPECT_EQ(closed, 3);
}

TEST_F(Scpi_Server_Test, ReadWaitsForTheNextReadingAndEndsWhenTheMeterGoes)
{
    Raw_Client client(port);
    client.Send("READ?\n");
    // The fixture has already published a reading, so silence here shows that READ? doesn't settle
    // for an old one.
    EXPECT_EQ(client.Line(50ms), std::nullopt);
    publisher.Publish(Readout_Inputs{.adc_value = 32767, .range_value = 4});
    EXPECT_EQ(client.Line(), "2.0480");

    // The reading of a meter that has gone is stale.
    publisher.Set_Live(false);
    // READ? adds no text of its own, so the line holds only the error. Reading it also empties the
    // queue, which makes the -230 in the next check FETC?'s own.
    EXPECT_EQ(client.Query("READ?;SYST:ERR?"), "-230,\"Data corrupt or stale\"");
    EXPECT_EQ(client.Query("FETC?;SYST:ERR?"), "-230,\"Data corrupt or stale\"");
}

}  // namespace
