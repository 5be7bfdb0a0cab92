#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct AvahiClient;
struct AvahiEntryGroup;
struct AvahiThreadedPoll;

// Announces our network services over mDNS/DNS-SD through the Avahi daemon,
// all under one instance name ("Oscarel on bench-3"). A name another host
// already has is changed as Avahi does ("Oscarel on bench-3 #2"). Without a
// daemon it says so once through `say`, and the services run unannounced.
class Service_Announcer {
public:
    Service_Announcer(std::string name, std::function<void(const std::string&)> say);
    ~Service_Announcer();
    Service_Announcer(const Service_Announcer&) = delete;
    Service_Announcer& operator=(const Service_Announcer&) = delete;

    // Announces a service of `type` ("_scpi-raw._tcp") on `port` with the
    // TXT record's strings ("txtvers=1"); at any time.
    void Announce(const std::string& type, std::uint16_t port, std::vector<std::string> txt);

    // Called by Avahi on its own thread.
    void Client_Changed(AvahiClient* client, int state);
    void Group_Changed(AvahiEntryGroup* group, int state);

private:
    struct Service {
        std::string type;
        std::uint16_t port;
        std::vector<std::string> txt;
    };
    void Publish(AvahiClient* client);  // with the poll's lock held
    void Rename();

    std::string name_;
    std::function<void(const std::string&)> say_;
    std::vector<Service> services_;
    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    AvahiEntryGroup* group_ = nullptr;
    bool running_ = false;
    bool said_established_ = false;
};
