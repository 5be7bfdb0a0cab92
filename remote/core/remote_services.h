#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "remote/core/hislip_server.h"
#include "remote/core/instrument_identity.h"
#include "remote/core/metrics_server.h"
#include "remote/core/reading_publisher.h"
#include "remote/core/rpc_portmapper.h"
#include "remote/core/scpi_server.h"
#include "remote/core/service_announcer.h"
#include "remote/core/vxi11_server.h"

// What a program's command line asks of its network services. An empty
// address is a service not asked for.
struct Remote_Options {
    std::string scpi_address;    // --scpi [ADDRESS:]PORT
    std::string http_address;    // --http (or --metrics) [ADDRESS:]PORT
    std::string vxi11_address;   // --vxi11[=ADDRESS]: the address alone
    std::string hislip_address;  // --hislip [ADDRESS:]PORT
    Instrument_Identity identity;
    Program_Scaling scaling;
};

// A program's network services, SCPI on a raw socket, over VXI-11 and over
// HiSLIP, and HTTP (the live page, the stream of readings, the metrics), all
// serving the readings the program publishes.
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
    // Ends the services and takes back what was registered with the
    // system; for a program about to end by a signal.
    void Stop();

    // The VISA resource strings that reach the instrument now, one per
    // protocol served ("TCPIP0::127.0.0.1::5025::SOCKET"). `host` names the
    // instrument in them; empty: the address each service listens on, or
    // this machine's name for a service that listens on every address.
    std::vector<std::string> Visa_Resources(const std::string& host = {}) const;

    // Announces a service over mDNS under the bench's --name, when it
    // listens at `where` beyond loopback ("0.0.0.0:80"): a loopback-only
    // service is never announced.
    void Announce(const std::string& type, const std::string& where, const std::vector<std::string>& txt);

private:
    Instrument_Identity identity_;
    std::unique_ptr<Reading_Publisher> publisher_;
    std::unique_ptr<Scpi_Server> scpi_;
    std::unique_ptr<Metrics_Server> http_;
    std::unique_ptr<Vxi11_Server> vxi11_;
    std::unique_ptr<Rpc_Portmapper> portmapper_;
    std::unique_ptr<Hislip_Server> hislip_;
    std::function<void(const std::string&)> say_;
    std::unique_ptr<Service_Announcer> announcer_;  // once something is announced
};

// The address --vxi11 takes: "" for loopback, an address without a port.
std::string Vxi11_Address_Fault(const std::string& address);
