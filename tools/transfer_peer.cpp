// oscarel-transfer-peer: a pseudo-terminal standing in for the computer at the
// far end of the data-transfer port. It sends what it is told and reports
// everything that comes back, for the demo and the tests.

#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "app/core/escaped_text.h"
#include "tools/command_table.h"
#include "tools/port_tool.h"
#include "tools/tool_usage.h"

namespace {

constexpr const char* Usage_Text = "usage: oscarel-transfer-peer --link PATH [--quit-on-eof]\n"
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

constexpr Tool_Usage Usage{"oscarel-transfer-peer", Usage_Text};

// Printable, and never the lone "T" that asks for a reading.
std::string Junk(std::size_t size)
{
    static constexpr std::string_view pattern = "junk 0123456789 abcdefghijklmnopqrs\r\n";
    std::string bytes;
    bytes.reserve(size);
    // The length built so far picks the next pattern byte, so the text wraps without a separate
    // counter: with 37 bytes of pattern, byte 37 is "j" again. A size of 0 gives an empty string.
    while (bytes.size() < size)
        bytes += pattern[bytes.size() % pattern.size()];
    return bytes;
}

// The inherited constructor builds the port first and then `commands_`, whose handlers capture
// `this`; that holds because Port_Tool forbids copying. Handlers return their answer as text
// instead of printing it.
class Transfer_Peer : public Port_Tool {
public:
    using Port_Tool::Port_Tool;

private:
    void Port_Event(short events) override
    {
        // One wake-up takes at most 4096 bytes, so a burst of 5000 shows up as more than one
        // "recv" line. The master is non-blocking: with nothing to take, the read returns at once
        // instead of stalling the loop.
        char buffer[4096];
        const ssize_t n = ::read(Port().Master(), buffer, sizeof buffer);
        if (n > 0)
            Say("recv " + Escape_Text(std::string_view(buffer, static_cast<std::size_t>(n))));
        else if (events & (POLLHUP | POLLERR))
            ::usleep(10'000);  // no busy loop on a port in trouble
    }

    void Obey(const std::string& line) override { Obey_Command(commands_, line); }

    const std::vector<Command> commands_{
        {"send",
         [this](const std::string& argument) -> std::optional<std::string> {
             // Caught here, a failure to unescape costs only this command and doesn't travel up
             // towards Run_Tool, which would end the tool. The number reported counts bytes after
             // unescaping.
             try {
                 return "sent " + std::to_string(Port().Send(Unescape_Text(argument)));
             } catch (const std::exception& error) {
                 return std::string("error ") + error.what();
             }
         }},
        {"flood",
         [this](const std::string& argument) -> std::optional<std::string> {
             char* end = nullptr;
             const unsigned long long size = std::strtoull(argument.c_str(), &end, 10);
             // Empty text needs its own test because strtoull stops at its terminator, just as
             // after a good number. It would also wrap a negative: "-18446744073709551615" would
             // become 1. Overflow yields the largest value, which the limit of 1,073,741,824 turns
             // away.
             if (argument.empty() || *end != '\0' || argument[0] == '-' || size > (1ull << 30))
                 return "error flood needs a number of bytes";
             // The junk is built whole, then offered once. Send stops when the port takes no more,
             // so the answer may be well below the size asked for.
             return "sent " + std::to_string(Port().Send(Junk(static_cast<std::size_t>(size))));
         }},
        {"quit", Without_Argument([this] {
             // Sets a flag rather than exiting, so that Run can return and the port's destructor
             // can remove the link.
             Quit();
             return std::string();
         })},
    };
};

}  // namespace

int main(int argc, char** argv)
{
    std::string link;
    bool quit_on_eof = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            Show_Usage(Usage);
        } else if (option == "--link" && i + 1 < argc) {
            // Steps over the path as well, so it isn't read as an option. A final "--link" with
            // nothing after it ends in the usage error below.
            link = argv[++i];
        } else if (option.rfind("--link=", 0) == 0) {
            link = option.substr(7);
        } else if (option == "--quit-on-eof") {
            quit_on_eof = true;
        } else {
            Usage_Error(Usage, "unknown option " + option);
        }
    }
    if (link.empty())
        Usage_Error(Usage, "--link PATH is required");

    // The peer is built inside Run_Tool, when stop signals are already blocked and a failure to
    // create the port becomes an error message with status 1. It is destroyed as soon as Run
    // returns.
    return Run_Tool(Usage, [&](const sigset_t& wait_mask) { return Transfer_Peer(link, quit_on_eof).Run(wait_mask); });
}
