#pragma once

#include <functional>
#include <string>
#include <vector>

#include "remote/core/event_stream.h"
#include "remote/core/instrument_identity.h"
#include "remote/core/listen_address.h"
#include "remote/core/reading_publisher.h"

struct MHD_Daemon;

// The program's HTTP server, read-only, served by libmicrohttpd on a thread
// of its own from the readings the program publishes: the live page at /,
// Server-Sent Events of the readings at /events, the latest reading at
// /reading.json, the LXI identification at /lxi/identification and the
// metrics for Prometheus at /metrics. Other paths are 404, other methods
// 405; a request whose headers pass 32 KiB is refused; a client that stalls
// is dropped after 10 s; at most 64 connections at once, a client of
// /events among them.
class Metrics_Server {
public:
    // `resources`: the VISA resource strings served at the moment, with the
    // host named as given.
    Metrics_Server(Reading_Publisher& publisher, Instrument_Identity identity,
                   std::function<std::vector<std::string>(const std::string& host)> resources,
                   std::function<void(const std::string&)> say);
    ~Metrics_Server();
    Metrics_Server(const Metrics_Server&) = delete;
    Metrics_Server& operator=(const Metrics_Server&) = delete;

    bool Start(const Listen_Address& address, std::string& error);
    const std::string& Where() const { return where_; }

    // The page's content type, as Prometheus's text format names it.
    static constexpr const char* Content_Type = "text/plain; version=0.0.4; charset=utf-8";

    Reading_Publisher& Publisher() { return publisher_; }
    const Instrument_Identity& Identity() const { return identity_; }
    std::vector<std::string> Resources(const std::string& host) const { return resources_(host); }
    Event_Stream& Events() { return events_; }

private:
    Reading_Publisher& publisher_;
    Instrument_Identity identity_;
    std::function<std::vector<std::string>(const std::string& host)> resources_;
    Event_Stream events_;
    std::function<void(const std::string&)> say_;
    MHD_Daemon* daemon_ = nullptr;
    std::string where_;
};
