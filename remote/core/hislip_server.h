#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "remote/core/connection_server.h"
#include "remote/core/hislip_message.h"
#include "remote/core/instrument_identity.h"
#include "remote/core/published_reading.h"

// The meter as a HiSLIP 1.0 instrument, "hislip0", in synchronized mode: a
// session is a synchronous channel for the SCPI messages and an
// asynchronous one for device clear, the status byte, locks and the message
// size, both on one port. Every session has a SCPI session of its own, as
// every raw socket client has.
class Hislip_Server {
public:
    static constexpr int Most_Sessions = 64;
    static constexpr std::uint64_t Longest_Message = 64 * 1024;
    // How long a synchronous channel waits for its asynchronous one.
    static constexpr int Async_Patience_Ms = 5000;

    Hislip_Server(Reading_Source& readings, Instrument_Identity identity, std::function<void(const std::string&)> say);
    ~Hislip_Server();
    Hislip_Server(const Hislip_Server&) = delete;
    Hislip_Server& operator=(const Hislip_Server&) = delete;

    bool Start(const Listen_Address& address, std::string& error);
    const std::string& Where() const { return server_->Where(); }

private:
    struct Session;
    void Serve(int fd, const std::string& peer);
    void Serve_Sync(int fd, const std::string& peer, const Hislip_Header& initialize);
    void Serve_Async(int fd, const std::string& peer, std::uint16_t id);
    bool Read_Header(int fd, Hislip_Header& header);
    bool Read_Payload(int fd, const Hislip_Header& header, std::string& payload);
    void Answer_Message(Session& session, int fd, std::uint32_t message_id);
    bool Wait_For_Lock(const Session& session, std::uint32_t timeout_ms);

    Reading_Source& readings_;
    Instrument_Identity identity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::uint16_t, std::shared_ptr<Session>> sessions_;
    std::uint16_t next_session_ = 1;
    std::uint16_t lock_holder_ = 0;  // 0: nobody
    bool stopping_ = false;
    std::unique_ptr<Connection_Server> server_;
};
