#pragma once

#include <optional>
#include <string>
#include <vector>

// The window's command line. Each option is one row of a table, so that the
// usage text and the parser cannot disagree.
struct Window_Options {
    // Unset when not given.
    std::optional<std::string> scpi_address;
    std::optional<std::string> metrics_address;
    std::optional<std::string> vxi11_address;
    std::optional<std::string> hislip_address;
    std::optional<std::string> name;
    std::optional<std::string> serial;
    bool connect = false;
    bool help = false;
    bool version = false;
    // Why the command line cannot be used; empty when it can.
    std::string error;
};

// "--option VALUE" or "--option=VALUE"; an option whose value may be left out
// takes it after "=" only.
Window_Options Parse_Window_Options(const std::vector<std::string>& arguments);

// What `oscarel --help` prints.
std::string Window_Usage_Text();
