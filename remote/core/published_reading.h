#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "measure/core/readouts.h"

// One reading as a program showed it: the inputs of its readouts, the
// program's impedance and dBr zero among them. `sequence` counts the
// readings from 1.
struct Published_Reading {
    std::uint64_t sequence = 0;
    Readout_Inputs inputs;
};

// The publisher's state as monitoring sees it. `latest.sequence` counts the
// readings; 0 means none yet.
struct Publisher_Summary {
    Published_Reading latest;
    double latest_unix_seconds = 0.0;
    std::uint64_t not_understood = 0;
    bool meter_present = false;
    // With limits: the latest line's judgement (-1 low, 0 pass, 1 high) and
    // the failures so far.
    bool limits_on = false;
    int limit_state = 0;
    std::uint64_t limit_failures = 0;
};

// The impedance and dBr zero a program uses for its own readouts.
struct Program_Scaling {
    std::int32_t impedance = 50;
    double zero_dbm = 0.0;
};

// Where a remote client's queries find the readings. The program that reads
// the meter publishes each reading; the clients' threads wait here.
class Reading_Source {
public:
    virtual ~Reading_Source() = default;

    // The newest reading, if there has been one.
    virtual std::optional<Published_Reading> Latest() = 0;
    // The first reading published after the call, or nothing when none comes
    // in time (the meter is silent or not connected).
    virtual std::optional<Published_Reading> Next() = 0;
    virtual Program_Scaling Scaling() = 0;

    // The readings published after the one numbered `sequence`, oldest first,
    // at most `most` of them. Only the newest Kept_Readings are kept: a gap
    // after `sequence` means older ones were lost.
    virtual std::vector<Published_Reading> Since(std::uint64_t sequence, std::size_t most) = 0;
    // Waits until a reading after the one numbered `sequence` has been
    // published: false when none comes in time or the meter is not there.
    virtual bool Wait_After(std::uint64_t sequence) = 0;
    // Whether the meter's port is open and the meter is there.
    virtual bool Meter_Present() = 0;
    // Since the newest reading was published; infinite before the first.
    virtual double Seconds_Since_Latest() = 0;

    static constexpr std::size_t Kept_Readings = 65536;
};
