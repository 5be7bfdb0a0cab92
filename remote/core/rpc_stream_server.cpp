#include "remote/core/rpc_stream_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "app/core/number_text.h"
#include "remote/core/service_priority.h"

namespace {

// A client that stops reading its replies is let go after this.
constexpr timeval Send_Patience{10, 0};

}  // namespace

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

struct Rpc_Stream_Server::Client {
    int fd = -1;
    std::string peer;
    std::thread thread;
    std::atomic<bool> finished{false};
};

Rpc_Stream_Server::Rpc_Stream_Server(std::string service, std::size_t longest_message, Connection_Maker make,
                                     std::function<void(const std::string&)> say)
    : service_(std::move(service)),
      longest_(longest_message),
      make_(std::move(make)),
      say_(std::move(say))
{
}

Rpc_Stream_Server::~Rpc_Stream_Server()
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

void Rpc_Stream_Server::Say(const std::string& line)
{
    const std::lock_guard lock(say_mutex_);
    say_(service_ + ": " + line);
}

bool Rpc_Stream_Server::Start(const Listen_Address& address, std::string& error)
{
    listener_ = Open_Listener(address, where_, error);
    if (listener_ < 0)
        return false;
    stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    acceptor_ = std::thread([this] { Accept_Loop(); });
    return true;
}

void Rpc_Stream_Server::Reap_Finished()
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

void Rpc_Stream_Server::Accept_Loop()
{
    Serve_Below_The_Meter();
    for (;;) {
        pollfd watched[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0 && errno != EINTR)
            return;
        if (watched[1].revents != 0)
            return;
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
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &Send_Patience, sizeof Send_Patience);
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

void Rpc_Stream_Server::Serve(Client& client)
{
    const std::unique_ptr<Rpc_Connection> connection = make_(client.peer);
    Record_Reader records(longest_);
    char chunk[16384];
    for (;;) {
        pollfd watched[2] = {{client.fd, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0 && errno != EINTR)
            return;
        if (watched[1].revents != 0)
            return;
        const ssize_t n = recv(client.fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        records.Feed(chunk, static_cast<std::size_t>(n));
        std::string message;
        for (;;) {
            const Record_Reader::Outcome outcome = records.Next(message);
            if (outcome == Record_Reader::Outcome::Need_More)
                break;
            if (outcome == Record_Reader::Outcome::Too_Long) {
                Say("closed " + client.peer + ": it sent a record of " + Format_Integer(records.Claimed()) +
                    " bytes, more than " + Format_Integer(longest_) + " (not ONC RPC, or too long a message)");
                return;
            }
            Rpc_Call call;
            std::optional<std::string> reply;
            switch (Parse_Rpc_Call(message, call)) {
            case Rpc_Parse::Call:
                reply = connection->Answer(call);
                break;
            case Rpc_Parse::Wrong_Rpc_Version:
                reply = Rpc_Version_Mismatch(call.xid);
                break;
            case Rpc_Parse::Reply:
                break;
            case Rpc_Parse::Garbage:
                Say("closed " + client.peer + ": what it sent is not ONC RPC");
                return;
            }
            if (reply && !Send_All(client.fd, Record_Marked(*reply))) {
                Say("lost " + client.peer + ": " + std::strerror(errno));
                return;
            }
        }
    }
}
