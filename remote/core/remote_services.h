#pragma once

#include <functional>
#include <memory>
#include <string>

#include "remote/core/metrics_server.h"
#include "remote/core/reading_publisher.h"
#include "remote/core/scpi_server.h"

// A program's network services, SCPI and HTTP (the live page, the stream
// of readings, the metrics), both serving the readings the program publishes.
class Remote_Services {
public:
    ~Remote_Services();

    // Starts the services whose "[ADDRESS:]PORT" is not empty, each saying
    // once through `say` where it listens. False, with `error` naming the
    // option, when an address is not one or cannot be listened on.
    bool Start(const std::string& scpi_address, const std::string& http_address, const Program_Scaling& scaling,
               const std::string& version, const std::function<void(const std::string&)>& say, std::string& error);
    // Where the program publishes; null when no service runs.
    Reading_Publisher* Publisher() { return publisher_.get(); }

private:
    std::unique_ptr<Reading_Publisher> publisher_;
    std::unique_ptr<Scpi_Server> scpi_;
    std::unique_ptr<Metrics_Server> http_;
};
