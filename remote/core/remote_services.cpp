#include "remote/core/remote_services.h"

#include <unistd.h>

#include <climits>

#include "remote/core/remote_announcement.h"

namespace {

std::string Host_Name()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return "localhost";
    return name;
}

// "TCPIP0::HOST::PORT::SOCKET" for a server that listens at "ADDRESS:PORT":
// the address itself, or this machine's name when it listens on all of them.
std::string Socket_Resource(const std::string& where, const std::string& host_name)
{
    const std::size_t colon = where.rfind(':');
    std::string address = where.substr(0, colon);
    if (address == "0.0.0.0" || address == "[::]")
        address = host_name;
    else if (!address.empty() && address.front() == '[')
        address = address.substr(1, address.size() - 2);
    return "TCPIP0::" + address + "::" + where.substr(colon + 1) + "::SOCKET";
}

}  // namespace

Remote_Services::~Remote_Services()
{
    // Clients waiting for the next reading are answered before the servers
    // wait for their threads.
    if (publisher_)
        publisher_->Set_Live(false);
}

bool Remote_Services::Start(const std::string& scpi_address, const std::string& http_address,
                            const Program_Scaling& scaling, const std::string& version,
                            const std::function<void(const std::string&)>& say, std::string& error)
{
    if (scpi_address.empty() && http_address.empty())
        return true;
    publisher_ = std::make_unique<Reading_Publisher>();
    publisher_->Set_Scaling(scaling);
    const auto start = [&](const std::string& option, const std::string& where, auto& server, const char* service) {
        const auto address = Parse_Listen_Address(where, error);
        if (!address || !server->Start(*address, error)) {
            error = option + ": " + error;
            return false;
        }
        say(Remote_Announcement(service, server->Where()));
        return true;
    };
    if (!scpi_address.empty()) {
        scpi_ = std::make_unique<Scpi_Server>(*publisher_, System_Clock(), version, say);
        if (!start("--scpi", scpi_address, scpi_, "SCPI"))
            return false;
    }
    if (!http_address.empty()) {
        Instrument_Description instrument{"Oscarel", "8920A", "0", version, "", Host_Name(), {}};
        if (scpi_)
            instrument.resources.push_back(Socket_Resource(scpi_->Where(), instrument.host));
        http_ = std::make_unique<Metrics_Server>(*publisher_, std::move(instrument), say);
        if (!start("--http", http_address, http_, "HTTP"))
            return false;
    }
    return true;
}
