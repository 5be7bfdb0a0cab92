#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "remote/core/instrument_identity.h"
#include "remote/core/published_reading.h"

// GET /: the meter's live page. It is whole as served, with the latest
// reading at `now` filled in for a browser without JavaScript;
// its script then follows /events. Everything it shows comes from this
// program: no font, script or picture is fetched from anywhere else.
// `resources`: the VISA resource strings served.
std::string Live_Page(const Publisher_Summary& summary, const Instrument_Identity& identity,
                      const std::vector<std::string>& resources, std::chrono::steady_clock::time_point now);
