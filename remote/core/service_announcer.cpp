/*
 * Publishes services over mDNS through the Avahi daemon, under one shared name. Announce adds to a
 * list, and Publish registers the whole list as one entry group, so a new service, a new name or a
 * restarted client rebuilds everything from that list. Once the poll thread runs, Avahi's
 * callbacks arrive on it and share the list, the name and running_ with Announce, which therefore
 * holds the poll lock. If setup fails, poll_ is null and Announce does nothing.
 */
#include "remote/core/service_announcer.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include <utility>

namespace {

// Avahi calls back through a plain function and a user pointer, here the `this` given when the
// client was created.
void On_Client(AvahiClient* client, AvahiClientState state, void* announcer)
{
    static_cast<Service_Announcer*>(announcer)->Client_Changed(client, state);
}

void On_Group(AvahiEntryGroup* group, AvahiEntryGroupState state, void* announcer)
{
    static_cast<Service_Announcer*>(announcer)->Group_Changed(group, state);
}

}  // namespace

Service_Announcer::Service_Announcer(std::string name, std::function<void(const std::string&)> say)
    : name_(std::move(name)),
      say_(std::move(say))
{
    poll_ = avahi_threaded_poll_new();
    if (poll_ == nullptr) {
        say_("mDNS: cannot start Avahi's thread; the services are not announced");
        return;
    }
    int error = 0;
    // The client calls back once before it returns, on this thread.
    client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AvahiClientFlags{}, On_Client, this, &error);
    if (client_ == nullptr) {
        say_(std::string("mDNS: no Avahi daemon answers (") + avahi_strerror(error) +
             "); the services run, but are not announced");
        avahi_threaded_poll_free(poll_);
        poll_ = nullptr;
        return;
    }
    // Started only once client_ is assigned, so nothing on the poll thread can run ahead of that.
    avahi_threaded_poll_start(poll_);
}

Service_Announcer::~Service_Announcer()
{
    if (poll_ == nullptr)
        return;
    // The thread stops first so that no callback runs during the teardown; the client uses the
    // poll, so it is freed before it.
    avahi_threaded_poll_stop(poll_);
    // Freeing the client withdraws what it announced.
    avahi_client_free(client_);
    avahi_threaded_poll_free(poll_);
}

void Service_Announcer::Announce(const std::string& type, std::uint16_t port, std::vector<std::string> txt)
{
    if (poll_ == nullptr)
        return;
    avahi_threaded_poll_lock(poll_);
    services_.push_back({type, port, std::move(txt)});
    // Until the client runs, the service just waits in the list for Client_Changed to publish it.
    if (running_)
        Publish(client_);
    avahi_threaded_poll_unlock(poll_);
}

void Service_Announcer::Client_Changed(AvahiClient* client, int state)
{
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        running_ = true;
        // Passes on the callback's client, as client_ is still unassigned when this runs inside
        // the constructor.
        Publish(client);
        break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
        // The host's own name is changing; announced again once it has.
        running_ = false;
        if (group_ != nullptr)
            avahi_entry_group_reset(group_);
        break;
    case AVAHI_CLIENT_FAILURE:
        running_ = false;
        say_(std::string("mDNS: Avahi failed (") + avahi_strerror(avahi_client_errno(client)) +
             "); the services are no longer announced");
        break;
    default:
        break;
    }
}

void Service_Announcer::Group_Changed(AvahiEntryGroup* group, int state)
{
    // Reported after the commit, when another host turns out to hold the name.
    if (state == AVAHI_ENTRY_GROUP_COLLISION) {
        Rename();
        Publish(avahi_entry_group_get_client(group));
    } else if (state == AVAHI_ENTRY_GROUP_ESTABLISHED && !said_established_) {
        said_established_ = true;
        say_("mDNS: announced as \"" + name_ + "\"");
    } else if (state == AVAHI_ENTRY_GROUP_FAILURE) {
        say_(std::string("mDNS: Avahi refused the announcement (") +
             avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(group))) + ")");
    }
}

void Service_Announcer::Rename()
{
    char* other = avahi_alternative_service_name(name_.c_str());
    // "Meter" becomes "Meter #2", then "Meter #3"; the string is Avahi's allocation, so it is
    // copied and then freed with avahi_free.
    name_ = other;
    avahi_free(other);
}

void Service_Announcer::Publish(AvahiClient* client)
{
    if (services_.empty())
        return;
    if (group_ == nullptr)
        group_ = avahi_entry_group_new(client, On_Group, this);
    if (group_ == nullptr)
        return;
    // Empties the group but keeps it for reuse, so services from an earlier call are not added
    // twice.
    avahi_entry_group_reset(group_);
    for (const Service& service : services_) {
        AvahiStringList* txt = nullptr;
        // avahi_string_list_add prepends, so walking backwards keeps the vector's order.
        for (auto it = service.txt.rbegin(); it != service.txt.rend(); ++it)
            txt = avahi_string_list_add(txt, it->c_str());
        int result = AVAHI_ERR_COLLISION;
        while (result == AVAHI_ERR_COLLISION) {
            result = avahi_entry_group_add_service_strlst(group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                          AvahiPublishFlags{}, name_.c_str(), service.type.c_str(),
                                                          nullptr, nullptr, service.port, txt);
            if (result == AVAHI_ERR_COLLISION) {
                // Our own name for another service type of ours, or a name a
                // peer took first: the next name, and all services anew.
                avahi_string_list_free(txt);
                Rename();
                Publish(client);
                return;
            }
        }
        avahi_string_list_free(txt);
        // One refused service is reported and the rest still go out.
        if (result < 0)
            say_(std::string("mDNS: cannot announce ") + service.type + " (" + avahi_strerror(result) + ")");
    }
    // Nothing is announced before the commit; its outcome arrives in Group_Changed.
    avahi_entry_group_commit(group_);
}
