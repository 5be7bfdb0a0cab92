#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the lines of a data file whose time lies in [t0, t1] to another
// file, in the source's order and with LF line ends; lines not understood
// are left out. Returns the number of lines written; throws
// std::runtime_error naming the path that failed.
std::size_t Export_Span(const std::string& source_path, std::int64_t t0_ms, std::int64_t t1_ms,
                        const std::string& target_path);
