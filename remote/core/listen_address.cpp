/*
 * Turns a listen text into a host and port, opens a listening TCP socket there and writes socket
 * addresses as text. Open_Listener takes what Parse_Listen_Address returned and reports the
 * address really bound through Socket_Address_Text, so a port of 0 comes back as the number the
 * system chose.
 */
#include "remote/core/listen_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/core/number_text.h"

namespace {

bool Is_Port(std::string_view text)
{
    // Five digits at most keep port within 99999, so the sum cannot overflow an int; "65536" then
    // fails the last test, while "0" passes.
    if (text.empty() || text.size() > 5) {
        return false;
    }
    int port = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        port = port * 10 + (c - '0');
    }
    return port <= 65535;
}

}  // namespace

std::string Socket_Address_Text(const sockaddr* address)
{
    char host[INET6_ADDRSTRLEN] = {};
    int port = 0;
    // Any family but IPv6 is read as IPv4, so callers must pass one of the two. The brackets keep
    // the address's own colons apart from the one before the port.
    if (address->sa_family == AF_INET6) {
        const auto* six = reinterpret_cast<const sockaddr_in6*>(address);
        inet_ntop(AF_INET6, &six->sin6_addr, host, sizeof host);
        port = ntohs(six->sin6_port);
        return std::string("[") + host + "]:" + Format_Integer(port);
    }
    const auto* four = reinterpret_cast<const sockaddr_in*>(address);
    inet_ntop(AF_INET, &four->sin_addr, host, sizeof host);
    port = ntohs(four->sin_port);
    return std::string(host) + ":" + Format_Integer(port);
}

std::optional<Listen_Address> Parse_Listen_Address(std::string_view text, std::string& error)
{
    Listen_Address address;
    // Without a colon the whole text is the port and the host keeps its loopback default.
    std::string_view port = text;
    if (!text.empty() && text.front() == '[') {
        // For "[::1]:5025" close is 4: the host is the 3 characters from index 1, and the port
        // starts at index 6.
        const std::size_t close = text.find("]:");
        if (close == std::string_view::npos) {
            error = "\"" + std::string(text) + "\" is not [ADDRESS]:PORT";
            return std::nullopt;
        }
        address.host = std::string(text.substr(1, close - 1));
        port = text.substr(close + 2);
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        address.host = std::string(text.substr(0, colon));
        port = text.substr(colon + 1);
    }
    if (address.host.empty() || !Is_Port(port)) {
        error = "\"" + std::string(text) + "\" is not [ADDRESS:]PORT with a port from 0 to 65535";
        return std::nullopt;
    }
    address.port = std::string(port);
    return address;
}

int Open_Listener(const Listen_Address& address, std::string& bound, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int failure = getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found); failure != 0) {
        error = "cannot listen on " + address.host + ": " + gai_strerror(failure);
        return -1;
    }
    int listener = -1;
    error.clear();
    // The first candidate that binds and listens ends the loop. A failed one leaves its reason in
    // error even if a later one succeeds, so callers must go by the descriptor.
    for (const addrinfo* candidate = found; candidate != nullptr && listener < 0; candidate = candidate->ai_next) {
        const int fd = socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            error = std::strerror(errno);
            continue;
        }
        const int yes = 1;
        // Lets a restarted program bind its port again while old connections still linger in
        // TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(fd, candidate->ai_addr, candidate->ai_addrlen) != 0 || listen(fd, 64) != 0) {
            // Taken before close, which may change errno.
            error = std::strerror(errno);
            close(fd);
            continue;
        }
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
        bound = Socket_Address_Text(reinterpret_cast<const sockaddr*>(&local));
        listener = fd;
    }
    freeaddrinfo(found);
    if (listener < 0) {
        error = "cannot listen on " + address.host + ":" + address.port + ": " + error;
    }
    return listener;
}
