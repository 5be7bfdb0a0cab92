#include "remote/core/remote_services.h"

#include "remote/core/remote_announcement.h"

Remote_Services::~Remote_Services()
{
    // Clients waiting for the next reading are answered before the servers
    // wait for their threads.
    if (publisher_)
        publisher_->Set_Live(false);
}

bool Remote_Services::Start(const std::string& scpi_address, const std::string& metrics_address,
                            const Program_Scaling& scaling, const std::string& program, const std::string& version,
                            const std::function<void(const std::string&)>& say, std::string& error)
{
    if (scpi_address.empty() && metrics_address.empty())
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
        scpi_ = std::make_unique<Scpi_Server>(*publisher_, version, say);
        if (!start("--scpi", scpi_address, scpi_, "SCPI"))
            return false;
    }
    if (!metrics_address.empty()) {
        metrics_ = std::make_unique<Metrics_Server>(*publisher_, program, version, say);
        if (!start("--metrics", metrics_address, metrics_, "metrics"))
            return false;
    }
    return true;
}
