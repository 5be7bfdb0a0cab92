/*
 * Starts the network services the options ask for, gives them one shared Reading_Publisher, and
 * tells where they can be reached. Start makes the publisher, then the servers, then the VISA
 * lines and the mDNS announcements, because each step reads what the earlier ones made. When a
 * service fails to start, Start returns at once and leaves the ones already running to Stop or the
 * destructor. The addresses told are those the servers report after starting, not the option
 * texts.
 */
#include "remote/core/remote_services.h"

#include "app/core/number_text.h"
#include "remote/core/remote_announcement.h"

namespace {

// "127.0.0.1" of "127.0.0.1:5025", "[::1]" of "[::1]:5025"; a service on
// every address is reached by the machine's name.
std::string Reachable_Host(const std::string& where)
{
    // The last colon is the one before the port, so "[::1]:5025" keeps the colons of its host.
    const std::string host = where.substr(0, where.rfind(':'));
    return host == "0.0.0.0" || host == "[::]" ? Machine_Name() : host;
}

}  // namespace

std::string Vxi11_Address_Fault(const std::string& address)
{
    if (address.empty() || address.find_first_of(" /") != std::string::npos ||
        (address.find(':') != std::string::npos && address.front() != '[' && address.find("::") == std::string::npos))
        return "--vxi11 takes an address alone (the port is chosen and told by the portmapper), as --vxi11=0.0.0.0, "
               "not \"" +
            address + "\"";
    return {};
}

Remote_Services::~Remote_Services()
{
    Stop();
}

void Remote_Services::Stop()
{
    // Clients waiting for the next reading are answered before the servers
    // wait for their threads.
    if (publisher_)
        publisher_->Set_Live(false);
    // publisher_ is not reset, so a pointer from Publisher() outlives Stop. The destructor can
    // stop a second time because resetting a null pointer does nothing.
    announcer_.reset();
    portmapper_.reset();
    vxi11_.reset();
    hislip_.reset();
    scpi_.reset();
    http_.reset();
}

bool Remote_Services::Start(const Remote_Options& options, const std::function<void(const std::string&)>& say,
                            std::string& error)
{
    identity_ = options.identity;
    say_ = say;
    if (options.scpi_address.empty() && options.http_address.empty() && options.vxi11_address.empty() &&
        options.hislip_address.empty())
        return true;
    publisher_ = std::make_unique<Reading_Publisher>();
    // Set before a server exists, so that the first client already finds the program's scaling.
    publisher_->Set_Scaling(options.scaling);
    // For the services that take ADDRESS:PORT. Where() is asked only after the server has started,
    // and a failure gets the option in front, as "--scpi: ...".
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
        // The list is built at each call, so it also names services started after this one.
        http_ = std::make_unique<Metrics_Server>(
            *publisher_, identity_, [this](const std::string& host) { return Visa_Resources(host); }, say);
        if (!start("--http", options.http_address, http_, "HTTP"))
            return false;
    }
    if (!options.vxi11_address.empty()) {
        // The servers get the host without brackets: "[::1]" becomes "::1".
        std::string host = options.vxi11_address;
        if (host.size() > 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        vxi11_ = std::make_unique<Vxi11_Server>(*publisher_, identity_, say);
        portmapper_ = std::make_unique<Rpc_Portmapper>(say);
        // vxi11_ starts first, since the mapping carries the core port it listens on.
        if (!vxi11_->Start(host, error) ||
            !portmapper_->Start(host, {Vxi11_Server::Core_Program, Vxi11_Server::Version, vxi11_->Core_Port()},
                                error)) {
            error = "--vxi11: " + error;
            return false;
        }
        say(Remote_Announcement("VXI-11 (" + portmapper_->How() + ")", vxi11_->Where()));
    }
    if (!options.hislip_address.empty()) {
        hislip_ = std::make_unique<Hislip_Server>(*publisher_, identity_, say);
        if (!start("--hislip", options.hislip_address, hislip_, "HiSLIP"))
            return false;
    }
    for (const std::string& resource : Visa_Resources())
        say("VISA resource " + resource);
    const std::vector<std::string> txt = Identity_Txt(identity_);
    if (scpi_)
        Announce("_scpi-raw._tcp", scpi_->Where(), txt);
    // VXI-11 is found through the portmapper's port.
    if (vxi11_)
        Announce("_vxi-11._tcp", vxi11_->Where().substr(0, vxi11_->Where().rfind(':')) + ":111", txt);
    if (hislip_)
        Announce("_hislip._tcp", hislip_->Where(), txt);
    // The welcome page, for a browser and for LXI discovery tools alike.
    if (http_) {
        Announce("_http._tcp", http_->Where(), txt);
        Announce("_lxi._tcp", http_->Where(), txt);
    }
    return true;
}

std::vector<std::string> Remote_Services::Visa_Resources(const std::string& host) const
{
    std::vector<std::string> resources;
    if (scpi_) {
        const std::string& where = scpi_->Where();
        resources.push_back("TCPIP0::" + (host.empty() ? Reachable_Host(where) : host) +
                            "::" + Format_Integer(Port_Of(where)) + "::SOCKET");
    }
    // No port here: a client asks the portmapper for it.
    if (vxi11_)
        resources.push_back("TCPIP0::" + (host.empty() ? Reachable_Host(vxi11_->Where()) : host) + "::INSTR");
    if (hislip_) {
        const std::string& where = hislip_->Where();
        // Port 4881, for example, gives "::hislip0,4881::INSTR".
        const int port = Port_Of(where);
        // 4880 is HiSLIP's own port, which VISA takes unless told another.
        resources.push_back("TCPIP0::" + (host.empty() ? Reachable_Host(where) : host) + "::hislip0" +
                            (port == 4880 ? "" : "," + Format_Integer(port)) + "::INSTR");
    }
    return resources;
}

void Remote_Services::Announce(const std::string& type, const std::string& where, const std::vector<std::string>& txt)
{
    if (where.rfind("127.", 0) == 0 || where.rfind("[::1]:", 0) == 0)
        return;
    // Start must have run before, since it sets the name and say_ that the announcer is made with.
    if (!announcer_)
        announcer_ = std::make_unique<Service_Announcer>(identity_.name, say_);
    announcer_->Announce(type, static_cast<std::uint16_t>(Port_Of(where)), txt);
}
