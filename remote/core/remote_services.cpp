#include "remote/core/remote_services.h"

#include "remote/core/remote_announcement.h"

namespace {

std::string Port_Of(const std::string& where)
{
    return where.substr(where.rfind(':') + 1);
}

// "127.0.0.1" of "127.0.0.1:5025", "[::1]" of "[::1]:5025"; a service on
// every address is reached by the machine's name.
std::string Reachable_Host(const std::string& where)
{
    const std::string host = where.substr(0, where.rfind(':'));
    return host == "0.0.0.0" || host == "[::]" ? Machine_Name() : host;
}

}  // namespace

Remote_Services::~Remote_Services()
{
    // Clients waiting for the next reading are answered before the servers
    // wait for their threads.
    if (publisher_)
        publisher_->Set_Live(false);
}

bool Remote_Services::Start(const Remote_Options& options, const std::function<void(const std::string&)>& say,
                            std::string& error)
{
    identity_ = options.identity;
    if (options.scpi_address.empty() && options.http_address.empty())
        return true;
    publisher_ = std::make_unique<Reading_Publisher>();
    publisher_->Set_Scaling(options.scaling);
    const auto start = [&](const std::string& option, const std::string& where, auto& server, const char* service) {
        const auto address = Parse_Listen_Address(where, error);
        if (!address || !server->Start(*address, error)) {
            error = option + ": " + error;
            return false;
        }
        say(Remote_Announcement(service, server->Where()));
        return true;
    };
    if (!options.scpi_address.empty()) {
        scpi_ = std::make_unique<Scpi_Server>(*publisher_, identity_, say);
        if (!start("--scpi", options.scpi_address, scpi_, "SCPI"))
            return false;
    }
    if (!options.http_address.empty()) {
        http_ = std::make_unique<Metrics_Server>(
            *publisher_, identity_, [this](const std::string& host) { return Visa_Resources(host); }, say);
        if (!start("--http", options.http_address, http_, "HTTP"))
            return false;
    }
    return true;
}

std::vector<std::string> Remote_Services::Visa_Resources(const std::string& host) const
{
    std::vector<std::string> resources;
    if (scpi_) {
        const std::string& where = scpi_->Where();
        resources.push_back("TCPIP0::" + (host.empty() ? Reachable_Host(where) : host) + "::" + Port_Of(where) +
                            "::SOCKET");
    }
    return resources;
}
