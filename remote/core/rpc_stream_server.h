#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "remote/core/connection_server.h"
#include "remote/core/onc_rpc.h"

// What one client connection of an RPC service knows; it ends with the
// connection.
class Rpc_Connection {
public:
    virtual ~Rpc_Connection() = default;
    // The reply message to `call`, or nothing to send none.
    virtual std::optional<std::string> Answer(const Rpc_Call& call) = 0;
};

// ONC RPC over TCP with record marking, a message at most `longest_message`
// long.
class Rpc_Stream_Server {
public:
    using Connection_Maker = std::function<std::unique_ptr<Rpc_Connection>(const std::string& peer)>;

    Rpc_Stream_Server(std::string service, std::size_t longest_message, Connection_Maker make,
                      std::function<void(const std::string&)> say);

    bool Start(const Listen_Address& address, std::string& error);
    const std::string& Where() const { return server_.Where(); }
    void Say(const std::string& line) { server_.Say(line); }

private:
    void Serve(int fd, const std::string& peer);

    std::size_t longest_;
    Connection_Maker make_;
    Connection_Server server_;  // last: its threads end before the rest goes
};
