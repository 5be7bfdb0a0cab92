#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "tests/support/child_process.h"

// A real Prometheus on the loopback, with a configuration and data folder of
// its own, scraping one target every second.
class Prometheus_Server {
public:
    // `folder`: where its configuration and data go; `target`: "127.0.0.1:PORT".
    Prometheus_Server(const std::string& folder, const std::string& target);

    // The value of an instant query's first sample once `wanted` holds for
    // it, or the last value seen (nothing if none) when the time runs out.
    std::optional<std::string> Value_Once(const std::string& query, const std::string& wanted,
                                          std::chrono::seconds timeout = std::chrono::seconds(60));

private:
    int port_;
    Child_Process process_;
};

// The body of an HTTP GET (curl), or nothing when it fails.
std::optional<std::string> Http_Get(const std::string& url);
