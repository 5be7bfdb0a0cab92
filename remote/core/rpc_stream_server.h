#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "remote/core/listen_address.h"
#include "remote/core/onc_rpc.h"

// What one client connection of an RPC service knows; it ends with the
// connection.
class Rpc_Connection {
public:
    virtual ~Rpc_Connection() = default;
    // The reply message to `call`, or nothing to send none.
    virtual std::optional<std::string> Answer(const Rpc_Call& call) = 0;
};

// ONC RPC over TCP with record marking: a thread per client, as the SCPI
// socket serves, on processor time the meter's reading does not want. What
// goes wrong is said in one line through `say`, named by `service`.
class Rpc_Stream_Server {
public:
    static constexpr int Most_Clients = 64;
    using Connection_Maker = std::function<std::unique_ptr<Rpc_Connection>(const std::string& peer)>;

    Rpc_Stream_Server(std::string service, std::size_t longest_message, Connection_Maker make,
                      std::function<void(const std::string&)> say);
    ~Rpc_Stream_Server();
    Rpc_Stream_Server(const Rpc_Stream_Server&) = delete;
    Rpc_Stream_Server& operator=(const Rpc_Stream_Server&) = delete;

    bool Start(const Listen_Address& address, std::string& error);
    const std::string& Where() const { return where_; }
    // The eventfd that becomes readable when the server stops, for a call
    // that waits.
    int Stop_Event() const { return stop_; }
    void Say(const std::string& line);

private:
    struct Client;
    void Accept_Loop();
    void Serve(Client& client);
    void Reap_Finished();

    std::string service_;
    std::size_t longest_;
    Connection_Maker make_;
    std::function<void(const std::string&)> say_;
    std::mutex say_mutex_;
    int listener_ = -1;
    int stop_ = -1;
    std::string where_;
    std::thread acceptor_;
    std::list<std::unique_ptr<Client>> clients_;
    std::atomic<int> client_count_{0};
};

// Sends all of `bytes`; false when the peer is gone or stops reading.
bool Send_All(int fd, std::string_view bytes);
// "127.0.0.1:5025" of the peer of a connected socket.
std::string Peer_Text(int fd);
