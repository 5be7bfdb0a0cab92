#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "remote/core/listen_address.h"

// A TCP service with a thread per client, on processor time the meter's
// reading does not want; at most Most_Clients at once. `serve` talks to one
// client until it returns, and then the connection is closed; it watches
// Stop_Event to end when the server does. What goes wrong is said in one
// line through Say, named by `service`.
class Connection_Server {
public:
    static constexpr int Most_Clients = 64;
    static constexpr std::chrono::seconds Default_Idle_Limit{10};
    // A peer that answers no keep-alive probe is let go after about this.
    static constexpr int Keepalive_Idle_Seconds = 60;
    static constexpr int Keepalive_Interval_Seconds = 10;
    static constexpr int Keepalive_Probes = 6;
    static constexpr std::chrono::seconds Refusals_Said_Every{60};
    using Serve = std::function<void(int fd, const std::string& peer)>;

    Connection_Server(std::string service, std::function<void(const std::string&)> say);
    ~Connection_Server();
    Connection_Server(const Connection_Server&) = delete;
    Connection_Server& operator=(const Connection_Server&) = delete;

    // How long a send may wait for a client that does not read before the
    // client is let go; before Start.
    void Set_Send_Patience(std::chrono::milliseconds patience) { send_patience_ = patience; }
    // How long a client must have sent nothing before a new one may take its
    // place on a full server.
    void Set_Idle_Limit(std::chrono::milliseconds limit) { idle_limit_ms_ = limit.count(); }

    bool Start(const Listen_Address& address, Serve serve, std::string& error);
    const std::string& Where() const { return where_; }
    // An eventfd that becomes readable when the server stops.
    int Stop_Event() const { return stop_; }
    void Say(const std::string& line);
    // Waits for `fd` to have bytes to read; false once the server stops or
    // the wait fails. A client is idle while its thread waits here, and busy
    // from the moment its bytes come until it waits again.
    bool Wait_Readable(int fd);

private:
    struct Client;
    // The client whose thread this is; the service's own code never sees it.
    static thread_local Client* served_here_;
    void Accept_Loop();
    void Reap_Finished();
    // On a full server: closes the client idle longest, if past the limit.
    bool Make_Room();
    void Say_Refusal(const std::string& peer);

    std::string service_;
    std::function<void(const std::string&)> say_;
    Serve serve_;
    std::mutex say_mutex_;
    int listener_ = -1;
    int stop_ = -1;
    std::string where_;
    std::thread acceptor_;
    std::list<std::unique_ptr<Client>> clients_;
    std::atomic<int> client_count_{0};
    std::chrono::milliseconds send_patience_{std::chrono::seconds(10)};
    std::atomic<std::int64_t> idle_limit_ms_{std::chrono::milliseconds(Default_Idle_Limit).count()};
    std::chrono::steady_clock::time_point refusal_said_{};  // the acceptor's own
    int refusals_unsaid_ = 0;
};

// Sends all of `bytes`; false when the peer is gone or stops reading.
bool Send_All(int fd, std::string_view bytes);
// "127.0.0.1:5025" of the peer of a connected socket.
std::string Peer_Text(int fd);
// The port of "127.0.0.1:5025" or "[::1]:5025".
int Port_Of(const std::string& where);
