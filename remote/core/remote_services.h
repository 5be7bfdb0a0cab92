#pragma once

#include <functional>
#include <memory>
#include <string>

#include "remote/core/metrics_server.h"
#include "remote/core/reading_publisher.h"
#include "remote/core/scpi_server.h"

// A program's network services, SCPI and the metrics page, both serving the
// readings the program publishes.
class Remote_Services {
public:
    ~Remote_Services();

    // Starts the services whose "[ADDRESS:]PORT" is not empty, each saying
    // once through `say` where it listens. False, with `error` naming the
    // option, when an address is not one or cannot be listened on.
    // `program` and `version` name the program to clients.
    bool Start(const std::string& scpi_address, const std::string& metrics_address, const Program_Scaling& scaling,
               const std::string& program, const std::string& version,
               const std::function<void(const std::string&)>& say, std::string& error);
    // Where the program publishes; null when no service runs.
    Reading_Publisher* Publisher() { return publisher_.get(); }

private:
    std::unique_ptr<Reading_Publisher> publisher_;
    std::unique_ptr<Scpi_Server> scpi_;
    std::unique_ptr<Metrics_Server> metrics_;
};
