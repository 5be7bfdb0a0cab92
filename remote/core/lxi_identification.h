#pragma once

#include <string>
#include <vector>

#include "remote/core/instrument_identity.h"

// The text with &, <, >, " and ' written as HTML and XML entities.
std::string Markup_Escaped(const std::string& text);

// GET /lxi/identification: the LXI identification document of the
// instrument reached at `host` (as the client named it, "bench.local:8080"),
// with the VISA resource strings served.
std::string Lxi_Identification(const Instrument_Identity& identity, const std::vector<std::string>& resources,
                               const std::string& host);
