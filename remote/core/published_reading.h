#pragma once

#include <array>
#include <cstdint>
#include <optional>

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
};

// The latest few readings with their times, for the clients that pass each
// one on: a record that came late arrives with the next, and both go.
struct Recent_Readings {
    struct Entry {
        Published_Reading reading;
        double unix_seconds = 0.0;
    };
    // Entry of reading `sequence` at [sequence % size].
    std::array<Entry, 4> entries;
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
};
