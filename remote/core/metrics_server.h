#pragma once

#include <functional>
#include <string>

#include "remote/core/listen_address.h"
#include "remote/core/reading_publisher.h"

struct MHD_Daemon;

// GET /metrics over HTTP/1.1 for Prometheus, served by libmicrohttpd on a
// thread of its own from the readings the program publishes. Other paths are 404,
// other methods 405; a request whose headers pass 32 KiB is refused; a
// client that stalls is dropped after 10 s; at most 64 connections at once.
class Metrics_Server {
public:
    Metrics_Server(Reading_Publisher& publisher, std::function<void(const std::string&)> say);
    ~Metrics_Server();
    Metrics_Server(const Metrics_Server&) = delete;
    Metrics_Server& operator=(const Metrics_Server&) = delete;

    bool Start(const Listen_Address& address, std::string& error);
    const std::string& Where() const { return where_; }

    // The page's content type, as Prometheus's text format names it.
    static constexpr const char* Content_Type = "text/plain; version=0.0.4; charset=utf-8";

    Reading_Publisher& Publisher() { return publisher_; }

private:
    Reading_Publisher& publisher_;
    std::function<void(const std::string&)> say_;
    MHD_Daemon* daemon_ = nullptr;
    std::string where_;
};
