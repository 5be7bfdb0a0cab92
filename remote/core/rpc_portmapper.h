#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "remote/core/rpc_stream_server.h"

// Where an RPC program of ours listens, as the portmapper (program 100000,
// version 2) tells clients: VISA asks it on port 111 before it connects.
struct Rpc_Mapping {
    std::uint32_t program = 0;
    std::uint32_t version = 0;
    std::uint16_t port = 0;  // on TCP
};

// Makes a mapping known: registered with the system's rpcbind when one
// runs (and withdrawn at the end), or else served by a portmapper of our own
// on TCP and UDP port 111, which also answers the broadcasts of discovery
// tools when the service listens beyond loopback.
class Rpc_Portmapper {
public:
    static constexpr std::uint32_t Program = 100000;
    static constexpr std::uint32_t Version = 2;
    static constexpr int Port = 111;

    explicit Rpc_Portmapper(std::function<void(const std::string&)> say);
    ~Rpc_Portmapper();
    Rpc_Portmapper(const Rpc_Portmapper&) = delete;
    Rpc_Portmapper& operator=(const Rpc_Portmapper&) = delete;

    // `host` is where the service listens. False with `error` set when
    // neither way works.
    bool Start(const std::string& host, const Rpc_Mapping& mapping, std::string& error);
    // "registered with rpcbind" or "its own portmapper on port 111".
    const std::string& How() const { return how_; }
    // Takes the registration back from rpcbind; once only.
    void Withdraw();

private:
    bool Register(std::string& error);
    bool Serve_Own(const std::string& host, std::string& error);
    void Serve_Datagrams();

    std::function<void(const std::string&)> say_;
    Rpc_Mapping mapping_;
    std::string how_;
    bool registered_ = false;
    std::unique_ptr<Rpc_Stream_Server> stream_;
    int datagrams_ = -1;
    std::thread datagram_thread_;
};

// Withdraws every registration with rpcbind at once with what is safe in a
// signal handler; for a process that ends without unwinding.
void Withdraw_Rpc_Registrations();

// The answer of a portmapper to `call`, for a table of one mapping.
std::string Portmapper_Answer(const Rpc_Call& call, const Rpc_Mapping& mapping);
