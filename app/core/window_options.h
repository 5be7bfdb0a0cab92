#pragma once

#include <string>
#include <vector>

// The window's command line. Each option is one row of a table, so that the
// usage text and the parser cannot disagree.
struct Window_Options {
    std::string scpi_address;
    std::string metrics_address;
    bool connect = false;
    bool help = false;
    bool version = false;
    // Why the command line cannot be used; empty when it can.
    std::string error;
};

Window_Options Parse_Window_Options(const std::vector<std::string>& arguments);

// What `oscarel --help` prints.
std::string Window_Usage_Text();
