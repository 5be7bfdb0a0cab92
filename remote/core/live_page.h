#pragma once

#include <string>

#include "remote/core/instrument_description.h"
#include "remote/core/published_reading.h"

// GET /: the meter's live page. It is whole as served, with the latest
// reading at `now_unix_seconds` filled in for a browser without JavaScript;
// its script then follows /events. Everything it shows comes from this
// program: no font, script or picture is fetched from anywhere else.
std::string Live_Page(const Publisher_Summary& summary, const Instrument_Description& instrument,
                      double now_unix_seconds);
