#pragma once

#include <string>
#include <vector>

// What the HTTP pages say the instrument is: the fields *IDN? answers with,
// the user's name for it, the host it is served from and every VISA resource
// string the program serves.
struct Instrument_Description {
    std::string manufacturer;
    std::string model;
    std::string serial;
    std::string firmware;
    std::string name;  // empty when none was given
    std::string host;
    std::vector<std::string> resources;
};

// The text with &, <, >, " and ' written as HTML and XML entities.
std::string Markup_Escaped(const std::string& text);

// GET /lxi/identification: the LXI identification document.
std::string Lxi_Identification(const Instrument_Description& instrument, const std::string& http_where);
