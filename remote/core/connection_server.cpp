/*
 * Serves TCP clients with one acceptor thread and a thread for each connection. The acceptor waits
 * in Wait_Readable, reaps threads that have ended, and on a full server tries to free a place
 * before it refuses the newcomer. Client threads share with it the atomic count of places and
 * their own Client record, whose busy flag and time of last activity decide who may be put out.
 * The client list itself has no lock: the acceptor alone touches it, and the destructor does so
 * only after joining the acceptor.
 */
#include "remote/core/connection_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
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

// A send may take only part of the bytes, so the loop drops what went out and offers the rest.
// MSG_NOSIGNAL makes a vanished peer an error return instead of a SIGPIPE that would end the
// process.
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
    // The last colon counts, since an IPv6 address has its own: in "[::1]:5025" it is at index 5,
    // and the parse starts at 6. With no colon, npos + 1 wraps to 0 and the whole text is parsed.
    return Parse_Integer(std::string_view(where).substr(where.rfind(':') + 1));
}

namespace {

std::int64_t Steady_Now_Ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A silent peer is dropped after about 60 + 6 * 10 = 120 seconds. The results are ignored, so a
// client is served even where an option is refused.
void Keep_Alive(int fd)
{
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &Connection_Server::Keepalive_Idle_Seconds, sizeof(int));
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &Connection_Server::Keepalive_Interval_Seconds, sizeof(int));
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &Connection_Server::Keepalive_Probes, sizeof(int));
}

}  // namespace

struct Connection_Server::Client {
    int fd = -1;
    std::string peer;
    std::thread thread;
    std::atomic<bool> finished{false};
    // When it last sent a byte or was answered; while a command runs, it is
    // not idle.
    std::atomic<std::int64_t> active_ns{0};
    std::atomic<bool> busy{false};
    // Set by whichever gives the place up first: the client's thread at its
    // end, or the acceptor giving it to a new client.
    std::atomic<bool> place_given_up{false};
    std::mutex fd_mutex;  // the acceptor's shutdown never meets a closed descriptor

    // The exchange lets only the first caller lower the count, so a client put out by the acceptor
    // is not subtracted again when its thread ends.
    void Give_Up_Place(std::atomic<int>& count)
    {
        if (!place_given_up.exchange(true))
            --count;
    }
};

thread_local Connection_Server::Client* Connection_Server::served_here_ = nullptr;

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
    // The acceptor is joined first so that the list can no longer grow while the clients are
    // joined. The descriptors are closed last because those threads poll them until they end. A
    // serve function that ignores the stop event would block here.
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
    // The acceptor and the client threads all speak through here. The lock is held during the
    // callback, so the callback must not call Say itself.
    const std::lock_guard lock(say_mutex_);
    say_(service_ + ": " + line);
}

bool Connection_Server::Start(const Listen_Address& address, Serve serve, std::string& error)
{
    serve_ = std::move(serve);
    listener_ = Open_Listener(address, where_, error);
    if (listener_ < 0)
        return false;
    // The stop event and serve_ must be in place before the thread starts, as the acceptor uses
    // both without a lock.
    stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    acceptor_ = std::thread([this] { Accept_Loop(); });
    return true;
}

bool Connection_Server::Wait_Readable(int fd)
{
    Client* const client = fd != listener_ ? served_here_ : nullptr;
    if (client != nullptr) {
        // The time is refreshed before busy is cleared; the other way round, Make_Room could see
        // an idle client with the old time from before a long command.
        client->active_ns = Steady_Now_Ns();
        client->busy = false;
    }
    for (;;) {
        pollfd watched[2] = {{fd, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (client != nullptr) {
            client->busy = true;
            client->active_ns = Steady_Now_Ns();
        }
        // Stopping wins even when the descriptor has bytes too. A hang-up also returns true, and
        // the caller's next read finds it.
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
        if (client_count_ >= Most_Clients && !Make_Room()) {
            close(fd);
            Say_Refusal(peer);
            continue;
        }
        Keep_Alive(fd);
        // A client that stops reading its answers is let go after this.
        const timeval patience{static_cast<time_t>(send_patience_.count() / 1000),
                               static_cast<suseconds_t>(send_patience_.count() % 1000 * 1000)};
        // A patience of 2500 ms becomes 2 s and 500000 µs. A send blocked that long fails, and
        // Send_All returns false; zero would mean waiting without limit.
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        auto client = std::make_unique<Client>();
        client->fd = fd;
        client->peer = peer;
        client->active_ns = Steady_Now_Ns();
        // Counted before the thread starts, so that a client ending at once cannot lower the count
        // first.
        ++client_count_;
        Client& served = *client;
        clients_.push_back(std::move(client));
        served.thread = std::thread([this, &served] {
            Serve_Below_The_Meter();
            served_here_ = &served;
            serve_(served.fd, served.peer);
            {
                const std::lock_guard closing(served.fd_mutex);
                close(served.fd);
                served.fd = -1;
            }
            served.Give_Up_Place(client_count_);
            // Set last, so that the join in Reap_Finished has next to nothing to wait for.
            served.finished = true;
        });
    }
}

bool Connection_Server::Make_Room()
{
    Client* idlest = nullptr;
    std::int64_t idlest_ns = 0;
    for (const auto& client : clients_) {
        if (client->finished || client->place_given_up || client->busy)
            continue;
        const std::int64_t active = client->active_ns;
        if (idlest == nullptr || active < idlest_ns) {
            idlest = client.get();
            idlest_ns = active;
        }
    }
    const auto idle = std::chrono::nanoseconds(Steady_Now_Ns() - idlest_ns);
    // With the limit at 10 s and clients idle for 12 s and 30 s, the second is closed; at 4 s and
    // 8 s none is, and the newcomer is refused.
    if (idlest == nullptr || idle < std::chrono::milliseconds(idle_limit_ms_.load()))
        return false;
    // Its thread sees the end of its connection and closes it; the place is
    // the new client's from now.
    idlest->Give_Up_Place(client_count_);
    {
        const std::lock_guard closing(idlest->fd_mutex);
        if (idlest->fd >= 0)
            shutdown(idlest->fd, SHUT_RDWR);
    }
    Say("closed " + idlest->peer + ", idle for " +
        Format_Integer(static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(idle).count())) +
        " s, to make room for a new client");
    return true;
}

void Connection_Server::Say_Refusal(const std::string& peer)
{
    // A client that retries at once would otherwise fill the journal.
    const auto now = std::chrono::steady_clock::now();
    // The first refusal is said at once. With others 20, 40 and 70 seconds later, two are only
    // counted and the last is said with "2 more".
    if (refusal_said_ != std::chrono::steady_clock::time_point{} && now - refusal_said_ < Refusals_Said_Every) {
        ++refusals_unsaid_;
        return;
    }
    std::string line = "refused " + peer + ": already serving " + Format_Integer(Most_Clients) + " clients, none idle";
    if (refusals_unsaid_ > 0)
        line += " (" + Format_Integer(refusals_unsaid_) + " more refused in the minute before)";
    refusal_said_ = now;
    refusals_unsaid_ = 0;
    Say(line);
}
