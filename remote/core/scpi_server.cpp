/*
 * Serves SCPI lines to clients, with Serve running for one connection until the client leaves, a
 * send fails or the connection server stops the wait. Received bytes collect in a buffer, each
 * complete line goes to that connection's own session, and an answer is sent before the next line
 * is run.
 */
#include "remote/core/scpi_server.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "remote/core/scpi_error_queue.h"
#include "remote/core/scpi_session.h"

Scpi_Server::Scpi_Server(Reading_Source& readings, Instrument_Identity identity,
                         std::function<void(const std::string&)> say)
    : readings_(readings),
      identity_(std::move(identity)),
      server_("SCPI", std::move(say))
{
}

bool Scpi_Server::Start(const Listen_Address& address, std::string& error)
{
    return server_.Start(
        address, [this](int fd, const std::string& peer) { Serve(fd, peer); }, error);
}

bool Scpi_Server::Send_Line(int fd, const std::string& peer, const std::string& line)
{
    if (Send_All(fd, line + '\n'))
        return true;
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        server_.Say("closed " + peer + ": it does not read its answers");
    else
        server_.Say("lost " + peer + ": " + std::strerror(errno));
    return false;
}

void Scpi_Server::Serve(int fd, const std::string& peer)
{
    Scpi_Session session(readings_, identity_);
    std::string pending;
    bool skipping_long_line = false;
    char chunk[4096];
    while (server_.Wait_Readable(fd)) {
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // Zero bytes mean that the client closed its side; an unfinished line in `pending` is
            // dropped with it.
            return;
        }
        pending.append(chunk, static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            if (skipping_long_line) {
                // This newline ends the overlong line; its tail must not be run as a command.
                skipping_long_line = false;
                continue;
            }
            const auto answer = session.Execute(std::string_view(pending).substr(start, end - start));
            if (answer && !Send_Line(fd, peer, *answer)) {
                return;
            }
        }
        // Only complete lines are removed. A command split between two receives stays and is
        // completed by the next chunk.
        pending.erase(0, start);
        if (pending.size() > Longest_Line) {
            // The rest of this line is dropped unread; the client finds why
            // in its error queue.
            if (!skipping_long_line) {
                session.Report(static_cast<int>(Scpi_Error::Input_Buffer_Overrun));
                server_.Say(peer + " sent a line longer than 64 KiB; it was dropped");
            }
            // The flag outlasts the emptied buffer, so a line of several times the limit is
            // reported once.
            skipping_long_line = true;
            pending.clear();
        }
    }
}
