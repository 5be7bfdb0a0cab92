// oscarel-transfer-peer: a pseudo-terminal standing in for the computer at the
// far end of the data-transfer port. It sends what it is told and reports
// everything that comes back, for the demo and the tests.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include <poll.h>
#include <unistd.h>

#include "tools/command_input.h"
#include "tools/escaped_text.h"
#include "tools/pty_link.h"
#include "tools/stop_signal.h"

namespace {

constexpr const char* Usage_Text =
    "usage: oscarel-transfer-peer --link PATH [--quit-on-eof]\n"
    "\n"
    "Creates a pseudo-terminal, links its device at PATH and acts as the\n"
    "computer at the far end of the data-transfer port.\n"
    "\n"
    "commands on standard input, one per line:\n"
    "  send TEXT   send TEXT as one chunk; escapes \\r \\n \\t \\\\ \\xHH\n"
    "  flood N     send N bytes of junk as fast as the port takes them\n"
    "  quit        end\n"
    "\n"
    "Prints \"ready PATH\" once the device can be opened, \"recv TEXT\" (escaped)\n"
    "for every read of what arrives, \"sent N\" with the number of bytes the\n"
    "port took for each send or flood, and \"error TEXT\" for a bad command.\n"
    "Ends on quit, SIGINT or SIGTERM (or end of input with --quit-on-eof) and\n"
    "removes the link.\n";

void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

[[noreturn]] void Usage_Error(const std::string& message)
{
    std::fprintf(stderr, "oscarel-transfer-peer: %s\n\n%s", message.c_str(), Usage_Text);
    std::exit(2);
}

// Printable, and never the lone "T" that asks for a reading.
std::string Junk(std::size_t size)
{
    static constexpr std::string_view pattern = "junk 0123456789 abcdefghijklmnopqrs\r\n";
    std::string bytes;
    bytes.reserve(size);
    while (bytes.size() < size)
        bytes += pattern[bytes.size() % pattern.size()];
    return bytes;
}

class Transfer_Peer {
public:
    Transfer_Peer(const std::string& link, bool quit_on_eof) : port_(link), quit_on_eof_(quit_on_eof) {}

    int Run(const sigset_t& wait_mask)
    {
        Say("ready " + port_.Link_Path());
        while (!Stop_Requested() && !quit_) {
            pollfd watch[2] = {{port_.Master(), POLLIN, 0}, {input_.Handle(), POLLIN, 0}};
            const nfds_t count = input_.Ended() ? 1 : 2;
            if (::ppoll(watch, count, nullptr, &wait_mask) < 0 && errno != EINTR)
                return 1;
            if (Stop_Requested())
                break;
            if (watch[0].revents != 0)
                Report_Received(watch[0].revents);
            if (count > 1 && watch[1].revents != 0) {
                input_.Receive();
                while (auto line = input_.Next_Line())
                    Obey(*line);
                if (input_.Ended() && quit_on_eof_)
                    break;
            }
        }
        return 0;
    }

private:
    void Report_Received(short events)
    {
        char buffer[4096];
        const ssize_t n = ::read(port_.Master(), buffer, sizeof buffer);
        if (n > 0)
            Say("recv " + Escape_Text(std::string_view(buffer, static_cast<std::size_t>(n))));
        else if (events & (POLLHUP | POLLERR))
            ::usleep(10'000);  // no busy loop on a port in trouble
    }

    void Obey(const std::string& line)
    {
        const auto space = line.find(' ');
        const std::string verb = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        if (verb.empty())
            return;
        if (verb == "send") {
            try {
                Say("sent " + std::to_string(port_.Send(Unescape_Text(argument))));
            } catch (const std::exception& error) {
                Say(std::string("error ") + error.what());
            }
        } else if (verb == "flood") {
            char* end = nullptr;
            const unsigned long long size = std::strtoull(argument.c_str(), &end, 10);
            if (argument.empty() || *end != '\0' || argument[0] == '-' || size > (1ull << 30))
                Say("error flood needs a number of bytes");
            else
                Say("sent " + std::to_string(port_.Send(Junk(static_cast<std::size_t>(size)))));
        } else if (verb == "quit" && argument.empty()) {
            quit_ = true;
        } else {
            Say("error cannot understand: " + line);
        }
    }

    Pty_Link port_;
    Command_Input input_;
    bool quit_on_eof_ = false;
    bool quit_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    std::string link;
    bool quit_on_eof = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::fputs(Usage_Text, stdout);
            return 0;
        } else if (option == "--link" && i + 1 < argc) {
            link = argv[++i];
        } else if (option.rfind("--link=", 0) == 0) {
            link = option.substr(7);
        } else if (option == "--quit-on-eof") {
            quit_on_eof = true;
        } else {
            Usage_Error("unknown option " + option);
        }
    }
    if (link.empty())
        Usage_Error("--link PATH is required");

    Ignore_Broken_Pipes();
    const sigset_t wait_mask = Block_Stop_Signals();
    try {
        Transfer_Peer peer(link, quit_on_eof);
        return peer.Run(wait_mask);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "oscarel-transfer-peer: %s\n", error.what());
        return 1;
    }
}
