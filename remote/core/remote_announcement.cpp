/*
 * Builds a service's start-up line, with the warning left out when the address text begins with
 * "127." or "[::1]:".
 */
#include "remote/core/remote_announcement.h"

std::string Remote_Announcement(const std::string& service, const std::string& where)
{
    const bool loopback = where.rfind("127.", 0) == 0 || where.rfind("[::1]:", 0) == 0;
    std::string line = service + " listening on " + where;
    if (!loopback) {
        line += " (reachable from the network, without authentication)";
    }
    return line;
}
