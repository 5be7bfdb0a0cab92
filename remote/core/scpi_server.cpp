#include "remote/core/scpi_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "app/core/number_text.h"
#include "remote/core/listen_address.h"
#include "remote/core/scpi_error_queue.h"
#include "remote/core/scpi_session.h"
#include "remote/core/service_priority.h"

namespace {

std::string Peer_Of(int fd)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        return "a client";
    }
    return Socket_Address_Text(reinterpret_cast<const sockaddr*>(&peer));
}

}  // namespace

struct Scpi_Server::Client {
    int fd = -1;
    std::string peer;
    std::thread thread;
    std::atomic<bool> finished{false};
};

Scpi_Server::Scpi_Server(Reading_Source& readings, Instrument_Identity identity,
                         std::function<void(const std::string&)> say)
    : readings_(readings),
      identity_(std::move(identity)),
      say_(std::move(say))
{
}

Scpi_Server::~Scpi_Server()
{
    if (stop_ >= 0) {
        const std::uint64_t one = 1;
        (void)!write(stop_, &one, sizeof one);
    }
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
    for (const auto& client : clients_) {
        client->thread.join();
    }
    if (listener_ >= 0) {
        close(listener_);
    }
    if (stop_ >= 0) {
        close(stop_);
    }
}

bool Scpi_Server::Start(const Listen_Address& address, std::string& error)
{
    listener_ = Open_Listener(address, where_, error);
    if (listener_ < 0) {
        return false;
    }
    stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    acceptor_ = std::thread([this] { Accept_Loop(); });
    return true;
}

void Scpi_Server::Accept_Loop()
{
    Serve_Below_The_Meter();
    for (;;) {
        pollfd watched[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (watched[1].revents != 0) {
            return;
        }
        Reap_Finished();
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        const std::string peer = Peer_Of(fd);
        if (client_count_ >= Most_Clients) {
            close(fd);
            const std::lock_guard lock(say_mutex_);
            say_("SCPI: refused " + peer + ": already serving " + Format_Integer(Most_Clients) + " clients");
            continue;
        }
        // A client that stops reading its answers is let go after this.
        const timeval patience{static_cast<time_t>(send_patience_.count() / 1000),
                               static_cast<suseconds_t>(send_patience_.count() % 1000 * 1000)};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        auto client = std::make_unique<Client>();
        client->fd = fd;
        client->peer = peer;
        ++client_count_;
        Client& served = *client;
        clients_.push_back(std::move(client));
        served.thread = std::thread([this, &served] {
            Serve_Below_The_Meter();
            Serve(served);
            close(served.fd);
            served.fd = -1;
            --client_count_;
            served.finished = true;
        });
    }
}

void Scpi_Server::Reap_Finished()
{
    for (auto it = clients_.begin(); it != clients_.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            it = clients_.erase(it);
        } else {
            ++it;
        }
    }
}

bool Scpi_Server::Send_Line(Client& client, const std::string& line)
{
    const std::string whole = line + '\n';
    std::size_t sent = 0;
    while (sent < whole.size()) {
        const ssize_t n = send(client.fd, whole.data() + sent, whole.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const std::lock_guard lock(say_mutex_);
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                say_("SCPI: closed " + client.peer + ": it does not read its answers");
            } else {
                say_("SCPI: lost " + client.peer + ": " + std::strerror(errno));
            }
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void Scpi_Server::Serve(Client& client)
{
    Scpi_Session session(readings_, identity_);
    std::string pending;
    bool skipping_long_line = false;
    char chunk[4096];
    for (;;) {
        pollfd watched[2] = {{client.fd, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (watched[1].revents != 0) {
            return;
        }
        const ssize_t n = recv(client.fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        pending.append(chunk, static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            if (skipping_long_line) {
                skipping_long_line = false;
                continue;
            }
            const auto answer = session.Execute(std::string_view(pending).substr(start, end - start));
            if (answer && !Send_Line(client, *answer)) {
                return;
            }
        }
        pending.erase(0, start);
        if (pending.size() > Longest_Line) {
            // The rest of this line is dropped unread; the client finds why
            // in its error queue.
            if (!skipping_long_line) {
                session.Report(static_cast<int>(Scpi_Error::Input_Buffer_Overrun));
                const std::lock_guard lock(say_mutex_);
                say_("SCPI: " + client.peer + " sent a line longer than 64 KiB; it was dropped");
            }
            skipping_long_line = true;
            pending.clear();
        }
    }
}
