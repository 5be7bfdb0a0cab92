#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "remote/core/instrument_identity.h"
#include "remote/core/listen_address.h"
#include "remote/core/published_reading.h"

// SCPI over TCP, one line per command, as LAN instruments serve it on port
// 5025. Each client gets a thread and a session of its own; the threads run
// only on processor time the program does not want, so serving never delays
// reading the meter. What goes wrong with a client is said in one line through
// `say` (called from the server's threads).
class Scpi_Server {
public:
    static constexpr std::size_t Longest_Line = std::size_t{64} * 1024;
    static constexpr int Most_Clients = 64;

    Scpi_Server(Reading_Source& readings, Instrument_Identity identity, std::function<void(const std::string&)> say);
    ~Scpi_Server();
    Scpi_Server(const Scpi_Server&) = delete;
    Scpi_Server& operator=(const Scpi_Server&) = delete;

    // How long an answer may wait for a client that does not read before
    // the client is let go; before Start.
    void Set_Send_Patience(std::chrono::milliseconds patience) { send_patience_ = patience; }

    // Binds and starts serving; false with `error` set when it cannot listen.
    bool Start(const Listen_Address& address, std::string& error);
    // "127.0.0.1:5025": where it listens, once started.
    const std::string& Where() const { return where_; }

private:
    struct Client;
    void Accept_Loop();
    void Serve(Client& client);
    bool Send_Line(Client& client, const std::string& line);
    void Reap_Finished();

    Reading_Source& readings_;
    Instrument_Identity identity_;
    std::function<void(const std::string&)> say_;
    std::mutex say_mutex_;
    int listener_ = -1;
    int stop_ = -1;  // an eventfd that wakes every thread at the end
    std::string where_;
    std::thread acceptor_;
    std::list<std::unique_ptr<Client>> clients_;  // touched by the acceptor only, and at the end
    std::atomic<int> client_count_{0};
    std::chrono::milliseconds send_patience_{std::chrono::seconds(10)};
};
