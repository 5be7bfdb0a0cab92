#pragma once

#include <optional>
#include <string>
#include <string_view>

struct sockaddr;

// Where a network service of ours listens: "[ADDRESS:]PORT", e.g. "5025",
// "0.0.0.0:5025", "[::]:5025". Without an address it is loopback only, so
// exposing the meter to the network is always asked for by name.
struct Listen_Address {
    std::string host = "127.0.0.1";
    std::string port;
};

// Nothing, with `error` set, for a text that is not of that form. Port 0
// takes any free port; the line that says where the service listens names it.
std::optional<Listen_Address> Parse_Listen_Address(std::string_view text, std::string& error);

// Binds and listens; the descriptor (close-on-exec, non-blocking), or -1
// with `error` set. `bound` gets "127.0.0.1:5025" or "[::]:5025".
int Open_Listener(const Listen_Address& address, std::string& bound, std::string& error);

// "127.0.0.1:5025" or "[::1]:5025".
std::string Socket_Address_Text(const sockaddr* address);
