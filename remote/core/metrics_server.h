#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "remote/core/event_stream.h"
#include "remote/core/instrument_identity.h"
#include "remote/core/listen_address.h"
#include "remote/core/reading_publisher.h"

struct MHD_Daemon;

// What the HTTP server allows each client, in one place. A scrape gets
// through however many slow clients there are elsewhere: one address holds
// at most a few connections, so clients that trickle their headers (or
// never finish them) fill their own share and not the server.
struct Http_Limits {
    static constexpr unsigned Most_Connections = 256;
    static constexpr unsigned Most_Per_Address = 16;
    // A connection that sends nothing for this long is dropped.
    static constexpr unsigned Stalled_Seconds = 10;
    // A request whose headers pass this is refused.
    static constexpr std::size_t Request_Memory = std::size_t{32} * 1024;
};

// The program's HTTP server, read-only, served by libmicrohttpd on a thread
// of its own from the readings the program publishes: the live page at /,
// Server-Sent Events of the readings at /events, the latest reading at
// /reading.json, the LXI identification at /lxi/identification and the
// metrics for Prometheus at /metrics. Other paths are 404, other methods
// 405; Http_Limits holds the rest, a client of /events counted as any other.
class Metrics_Server {
public:
    // `identity`: what the pages and oscarel_info name; `resources`: the
    // VISA resource strings served at the moment, with the host named as given.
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
    // The metrics page as a scrape gets it now.
    std::string Page() const;

private:
    Reading_Publisher& publisher_;
    Instrument_Identity identity_;
    std::function<std::vector<std::string>(const std::string& host)> resources_;
    Event_Stream events_;
    std::function<void(const std::string&)> say_;
    MHD_Daemon* daemon_ = nullptr;
    std::string where_;
};
