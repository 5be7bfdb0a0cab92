#pragma once

#include <cstdint>

// A data file's times are the local wall clock without its zone. Where the
// zone of this computer moves its clock forward (the start of summer time),
// two readings a few seconds apart are written an hour or so apart. Knowing
// the zone's rules, that step is told from a pause in the logging.

// No zone moves its clock by less than this: a smaller step is never one.
inline constexpr std::int64_t Least_Clock_Change_Ms = std::int64_t{15} * 60 * 1000;

// How far the local clock moved forward between the civil times `from_ms`
// and `to_ms` (from_ms < to_ms, both times that the clock showed): the
// growth of the zone's offset from UTC, when the step between them spans it;
// 0 for the usual step, a pause, or a zone that keeps its offset.
std::int64_t Clock_Forward_Between(std::int64_t from_ms, std::int64_t to_ms);
