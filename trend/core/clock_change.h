#pragma once

#include <cstdint>
#include <vector>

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

// The plot's time runs as the time that passed: the hours the clock skipped
// are left out of it. Times shown stay those of the clock. Each step is
// where the clock showed `to_ms` right after moving forward by `forward_ms`.
class Clock_Steps {
public:
    Clock_Steps() = default;
    void Add(std::int64_t to_ms, std::int64_t forward_ms);  // the same step twice counts once
    bool Empty() const { return steps_.empty(); }
    // The plot's time of a time the clock showed, and back.
    std::int64_t Elapsed_Of(std::int64_t clock_ms) const;
    std::int64_t Clock_Of(std::int64_t elapsed_ms) const;
    double Clock_Of(double elapsed_ms) const;
    // Where the plot's time [t0, t1] is cut by the steps: the pieces in the
    // clock's time, each continuous.
    struct Piece {
        std::int64_t clock_t0, clock_t1;
    };
    std::vector<Piece> Pieces(std::int64_t elapsed_t0, std::int64_t elapsed_t1) const;

private:
    struct Step {
        std::int64_t to_ms, forward_ms;
    };
    std::vector<Step> steps_;  // in time order
};
