#include "remote/core/connection_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "app/core/number_parse.h"
#include "app/core/number_text.h"
#include "remote/core/service_priority.h"

std::string Peer_Text(int fd)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return "a client";
    return Socket_Address_Text(reinterpret_cast<const sockaddr*>(&peer));
}

bool Send_All(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

int Port_Of(const std::string& where)
{
    return Parse_Integer(std::string_view(where).substr(where.rfind(':') + 1));
}

struct Connection_Server::Client {
    int fd = -1;
    std::string peer;
    std::thread thread;
    std::atomic<bool> finished{false};
};

Connection_Server::Connection_Server(std::string service, std::function<void(const std::string&)> say)
    : service_(std::move(service)),
      say_(std::move(say))
{
}

Connection_Server::~Connection_Server()
{
    if (stop_ >= 0) {
        const std::uint64_t one = 1;
        (void)!write(stop_, &one, sizeof one);
    }
    if (acceptor_.joinable())
        acceptor_.join();
    for (const auto& client : clients_)
        client->thread.join();
    if (listener_ >= 0)
        close(listener_);
    if (stop_ >= 0)
        close(stop_);
}

void Connection_Server::Say(const std::string& line)
{
    const std::lock_guard lock(say_mutex_);
    say_(service_ + ": " + line);
}

bool Connection_Server::Start(const Listen_Address& address, Serve serve, std::string& error)
{
    serve_ = std::move(serve);
    listener_ = Open_Listener(address, where_, error);
    if (listener_ < 0)
        return false;
    stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    acceptor_ = std::thread([this] { Accept_Loop(); });
    return true;
}

bool Connection_Server::Wait_Readable(int fd)
{
    for (;;) {
        pollfd watched[2] = {{fd, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        return watched[1].revents == 0;
    }
}

void Connection_Server::Reap_Finished()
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

void Connection_Server::Accept_Loop()
{
    Serve_Below_The_Meter();
    while (Wait_Readable(listener_)) {
        Reap_Finished();
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const std::string peer = Peer_Text(fd);
        if (client_count_ >= Most_Clients) {
            close(fd);
            Say("refused " + peer + ": already serving " + Format_Integer(Most_Clients) + " clients");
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
            serve_(served.fd, served.peer);
            close(served.fd);
            served.fd = -1;
            --client_count_;
            served.finished = true;
        });
    }
}
