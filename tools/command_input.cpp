/*
 * Turns chunks of standard input into lines: Receive appends to pending_ and Next_Line cuts from
 * its front, so one read can yield several lines or none.
 */
#include "tools/command_input.h"

#include <cerrno>

#include <unistd.h>

void Command_Input::Receive()
{
    char buffer[4096];
    const ssize_t n = ::read(Handle(), buffer, sizeof buffer);
    if (n > 0)
        pending_.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        ended_ = true;
}

std::optional<std::string> Command_Input::Next_Line()
{
    const auto end = pending_.find('\n');
    if (end == std::string::npos) {
        if (!ended_ || pending_.empty())
            return std::nullopt;
        // The swap empties pending_, so the unterminated tail is handed out just once.
        std::string last;
        last.swap(pending_);
        return last;
    }
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}
