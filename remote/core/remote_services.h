#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "remote/core/instrument_identity.h"
#include "remote/core/metrics_server.h"
#include "remote/core/reading_publisher.h"
#include "remote/core/scpi_server.h"

// What a program's command line asks of its network services. An empty
// address is a service not asked for.
struct Remote_Options {
    std::string scpi_address;  // --scpi [ADDRESS:]PORT
    std::string http_address;  // --http (or --metrics) [ADDRESS:]PORT
    Instrument_Identity identity;
    Program_Scaling scaling;
};

// A program's network services, SCPI and HTTP (the live page, the stream
// of readings, the metrics), both serving the readings the program publishes.
class Remote_Services {
public:
    ~Remote_Services();

    // Starts the services asked for, each saying once through `say` where
    // it listens. False, with `error` naming the option, when an address is
    // not one or cannot be listened on.
    bool Start(const Remote_Options& options, const std::function<void(const std::string&)>& say, std::string& error);
    // Where the program publishes; null when no service runs.
    Reading_Publisher* Publisher() { return publisher_.get(); }
    const Instrument_Identity& Identity() const { return identity_; }

    // The VISA resource strings that reach the instrument now, one per
    // protocol served ("TCPIP0::127.0.0.1::5025::SOCKET"). `host` names the
    // instrument in them; empty: the address each service listens on, or
    // this machine's name for a service that listens on every address.
    std::vector<std::string> Visa_Resources(const std::string& host = {}) const;

private:
    Instrument_Identity identity_;
    std::unique_ptr<Reading_Publisher> publisher_;
    std::unique_ptr<Scpi_Server> scpi_;
    std::unique_ptr<Metrics_Server> http_;
};
