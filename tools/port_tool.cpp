/*
 * Runs a tool as a single loop that waits on its port and standard input, then passes events to
 * the derived class. Each full turn handles the port first, then commands, then After_Wake.
 */
#include "tools/port_tool.h"

#include <cerrno>
#include <ctime>

#include <poll.h>

#include "tools/stop_signal.h"
#include "tools/tool_usage.h"

Port_Tool::Port_Tool(const std::string& link_path, bool quit_on_eof) : port_(link_path), quit_on_eof_(quit_on_eof) {}

int Port_Tool::Run(const sigset_t& wait_mask)
{
    Say("ready " + port_.Link_Path());
    while (!Stop_Requested() && !quit_) {
        pollfd watch[2] = {{port_.Master(), POLLIN, 0}, {input_.Handle(), POLLIN, 0}};
        // Input that has ended stays readable, so watching it further would wake the loop without
        // pause.
        const nfds_t count = input_.Ended() ? 1 : 2;
        timespec timeout{};
        const timespec* wait = nullptr;
        if (const auto limit = Wait_Limit()) {
            // An overdue limit is negative, which ppoll would refuse.
            const long long ns = limit->count() > 0 ? limit->count() : 0;
            timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
            timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
            wait = &timeout;
        }
        // An interrupted wait is no failure; revents stay zero, and the stop request is checked
        // next.
        if (::ppoll(watch, count, wait, &wait_mask) < 0 && errno != EINTR)
            return 1;
        if (Stop_Requested())
            break;
        if (watch[0].revents != 0)
            Port_Event(watch[0].revents);
        if (count > 1 && watch[1].revents != 0) {
            input_.Receive();
            while (auto line = input_.Next_Line())
                Obey(*line);
            if (input_.Ended() && quit_on_eof_)
                break;
        }
        After_Wake();
    }
    return 0;
}
