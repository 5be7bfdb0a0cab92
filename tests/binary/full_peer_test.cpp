// A peer that stops reading while it goes on asking: once the port's buffer
// is full, an answer must not go out cut, with the next one joined to it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"

namespace {

using namespace std::chrono_literals;

// The peer's end of a pseudo-terminal, linked where the window opens it.
class Stalled_Peer {
public:
    explicit Stalled_Peer(const std::string& link) : link_(link)
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name))
            throw std::runtime_error("no pseudo-terminal for the peer");
        device_ = name;
        if (symlink(name, link.c_str()) != 0)
            throw std::runtime_error("cannot link " + link);
    }
    ~Stalled_Peer()
    {
        unlink(link_.c_str());
        close(master_);
    }
    const std::string& Device() const { return device_; }
    void Ask() const
    {
        if (write(master_, "T", 1) != 1)
            throw std::runtime_error("the peer cannot send");
    }
    // All that waits, and what comes until the line stays quiet.
    std::string Read_All(std::chrono::milliseconds quiet) const
    {
        std::string received;
        pollfd watch{master_, POLLIN, 0};
        while (poll(&watch, 1, static_cast<int>(quiet.count())) > 0 && (watch.revents & POLLIN)) {
            char buffer[4096];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return received;
    }

private:
    std::string link_;
    std::string device_;
    int master_ = -1;
};

std::size_t Fields_In(const std::string& line)
{
    std::size_t commas = 0;
    for (const char c : line)
        commas += c == ',';
    return commas + 1;
}

TEST(Full_Peer, Answers_Go_Out_Whole_Or_Not_At_All)
{
    Meter_Session session({"--rate", "200", "--fixed", "--count", "16000"},
                          [](const std::string& meter_port) { return Settings(meter_port, "peer", 78, 67); });
    auto& [directory, meter, run, main_window] = session;
    Stalled_Peer peer(directory + "/peer");
    run.Connect(meter.Device());
    Answer_The_Peer(run);

    // A request about every pass, unread: 1000 answers are far more than the
    // 19 kB a pseudo-terminal holds.
    for (int i = 0; i < 1000; ++i) {
        peer.Ask();
        std::this_thread::sleep_for(12ms);
    }
    std::string received = peer.Read_All(500ms);
    ASSERT_GT(received.size(), 10'000u) << "the peer was hardly answered";
    // Reading again, the peer asks on; what is owed or answered now follows.
    for (int i = 0; i < 20; ++i) {
        peer.Ask();
        received += peer.Read_All(300ms);
    }

    int broken = 0;
    std::string example;
    std::size_t start = 0;
    for (std::size_t end; (end = received.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = received.substr(start, end - start);
        if (Fields_In(line) != 7 || line.find(",16000,4,") == std::string::npos) {
            ++broken;
            example = line;
        }
    }
    EXPECT_EQ(broken, 0) << "lines that are no whole answer, for example \"" << example << "\"";
    EXPECT_EQ(received.substr(start), "") << "an answer is left cut at the end";

    Click(main_window, Main_Window::Exit_Button);
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

}  // namespace
