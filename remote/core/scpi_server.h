#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "remote/core/connection_server.h"
#include "remote/core/instrument_identity.h"
#include "remote/core/listen_address.h"
#include "remote/core/published_reading.h"

// SCPI over TCP, one line per command, as LAN instruments serve it on port
// 5025. Each client gets a thread and a session of its own; the threads run
// only on processor time the program does not want, so serving never delays
// reading the meter. What goes wrong with a client is said in one line through
// `say` (called from the server's threads), refusals at most once a minute.
//
// Places are never held for ever: TCP keep-alive finds a peer that has gone
// without a word, and when every place is taken a new client takes the place
// of the one that has sent nothing for longest, if that is longer than the
// idle limit. A client that pauses for hours keeps its place while others
// are free.
class Scpi_Server {
public:
    static constexpr std::size_t Longest_Line = std::size_t{64} * 1024;
    static constexpr int Most_Clients = Connection_Server::Most_Clients;

    Scpi_Server(Reading_Source& readings, Instrument_Identity identity, std::function<void(const std::string&)> say);

    // How long an answer may wait for a client that does not read before
    // the client is let go; before Start.
    void Set_Send_Patience(std::chrono::milliseconds patience) { server_.Set_Send_Patience(patience); }
    // How long a client must have sent nothing before a new one may take its
    // place on a full server.
    void Set_Idle_Limit(std::chrono::milliseconds limit) { server_.Set_Idle_Limit(limit); }

    // Binds and starts serving; false with `error` set when it cannot listen.
    bool Start(const Listen_Address& address, std::string& error);
    // "127.0.0.1:5025": where it listens, once started.
    const std::string& Where() const { return server_.Where(); }

private:
    void Serve(int fd, const std::string& peer);
    bool Send_Line(int fd, const std::string& peer, const std::string& line);

    Reading_Source& readings_;
    Instrument_Identity identity_;
    Connection_Server server_;  // last: its threads end before the rest goes
};
