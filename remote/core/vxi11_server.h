#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "remote/core/instrument_identity.h"
#include "remote/core/listen_address.h"
#include "remote/core/published_reading.h"
#include "remote/core/rpc_stream_server.h"

// The meter as a VXI-11 instrument, "inst0": the core channel and the
// abort channel, each on a free port. Every link has a SCPI session of its
// own, as every raw socket client has; a link its client never destroys
// ends with the client's connection.
class Vxi11_Server {
public:
    static constexpr std::uint32_t Core_Program = 0x0607AF;
    static constexpr std::uint32_t Abort_Program = 0x0607B0;
    static constexpr std::uint32_t Version = 1;
    static constexpr int Most_Links = 64;
    // What a device_write may carry, as create_link tells the client.
    static constexpr std::uint32_t Longest_Write = 64 * 1024;

    Vxi11_Server(Reading_Source& readings, Instrument_Identity identity, std::function<void(const std::string&)> say);
    ~Vxi11_Server();
    Vxi11_Server(const Vxi11_Server&) = delete;
    Vxi11_Server& operator=(const Vxi11_Server&) = delete;

    // Both channels on `host`, each on a free port.
    bool Start(const std::string& host, std::string& error);
    // "127.0.0.1:40123": the core channel, once started.
    const std::string& Where() const { return core_->Where(); }
    std::uint16_t Core_Port() const;

private:
    struct Link;
    class Core_Connection;
    class Abort_Connection;

    std::shared_ptr<Link> Find(std::uint32_t id);
    // Waits up to `lock_timeout` ms, when `wait` says so, until no other
    // link holds the lock; false when another still does.
    bool Wait_For_Lock(const Link& link, bool wait, std::uint32_t lock_timeout);
    std::string Create_Link(Xdr_Reader& arguments, Core_Connection& connection);
    std::string Destroy_Link(std::uint32_t id);
    std::string Write(Xdr_Reader& arguments);
    std::string Read(Xdr_Reader& arguments);
    std::string Read_Status_Byte(Xdr_Reader& arguments);
    std::string Generic(std::uint32_t procedure, Xdr_Reader& arguments);
    std::string Lock(Xdr_Reader& arguments);
    std::string Unlock(std::uint32_t id);
    std::string Abort(std::uint32_t id);

    Reading_Source& readings_;
    Instrument_Identity identity_;
    std::function<void(const std::string&)> say_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::uint32_t, std::shared_ptr<Link>> links_;
    std::uint32_t next_link_ = 1;
    std::uint32_t lock_holder_ = 0;  // 0: nobody
    bool stopping_ = false;
    std::unique_ptr<Rpc_Stream_Server> core_;
    std::unique_ptr<Rpc_Stream_Server> abort_;
};
