#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "measure/core/readouts.h"
#include "output/core/date_time.h"

// One reading as a program showed it: the inputs of its readouts, the
// program's impedance and dBr zero among them. `sequence` counts the
// readings from 1. `taken`: when the program read its record.
struct Published_Reading {
    std::uint64_t sequence = 0;
    Readout_Inputs inputs;
    Local_Time taken;
};

// The publisher's state as monitoring sees it. `latest.sequence` counts the
// readings; 0 means none yet.
// The steady times are nanoseconds of std::chrono::steady_clock.
struct Publisher_Summary {
    Published_Reading latest;
    double latest_unix_seconds = 0.0;
    std::int64_t latest_steady_ns = 0;
    // The last record the program read, whether it converted or not.
    std::int64_t heard_steady_ns = 0;
    std::uint64_t not_understood = 0;
    // The meter's port is open and its device there.
    bool port_open = false;
    // How often the meter went away, and came back.
    std::uint64_t meter_gone = 0;
    std::uint64_t meter_back = 0;
    // For a program that writes a line per reading (oscarel-log).
    bool counts_lines = false;
    std::uint64_t lines_written = 0;
    std::uint64_t records_dropped = 0;
    // The meter's device, NUL-terminated (cut if longer).
    std::array<char, 256> device{};
    // With limits: the latest line's judgement (-1 low, 0 pass, 1 high) and
    // the failures so far.
    bool limits_on = false;
    int limit_state = 0;
    std::uint64_t limit_failures = 0;
};

// The latest few readings with their times, for the clients that pass each
// one on: a record that came late arrives with the next, and both go.
struct Recent_Readings {
    struct Entry {
        Published_Reading reading;
        std::int64_t steady_ns = 0;
    };
    // Entry of reading `sequence` at [sequence % size].
    std::array<Entry, 4> entries;
};

// How long a reading stays fresh: the meter's usual rate is a few records a
// second, so three seconds without one means it is silent or not being read.
inline constexpr std::chrono::seconds Fresh_For{3};

// The one rule every remote client is answered by: a reading is fresh while
// it is the latest of a meter whose port is open, that the program reads,
// and that came less than Fresh_For ago. A program that stops reading (a
// message box up, the loop ended) stops publishing, so its last reading
// goes stale by itself.
bool Is_Fresh(const Publisher_Summary& summary, std::chrono::steady_clock::time_point now);
// The meter is there: its port is open and the program read a record from
// it, one that converted or not, less than Fresh_For ago.
bool Is_Meter_Heard(const Publisher_Summary& summary, std::chrono::steady_clock::time_point now);
// How old the latest reading is, in seconds; nothing before the first.
std::optional<double> Reading_Age_Seconds(const Publisher_Summary& summary, std::chrono::steady_clock::time_point now);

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

    // The newest reading while it is fresh (Is_Fresh).
    virtual std::optional<Published_Reading> Latest() = 0;
    // The first reading published after the call, or nothing when none comes
    // within `wait` (the meter is silent or not connected).
    virtual std::optional<Published_Reading> Next(std::chrono::milliseconds wait) = 0;
    virtual Program_Scaling Scaling() = 0;

    // The readings published after the one numbered `sequence`, oldest first,
    // at most `most` of them. Only the newest Kept_Readings are kept: a gap
    // after `sequence` means older ones were lost.
    virtual std::vector<Published_Reading> Since(std::uint64_t sequence, std::size_t most) = 0;
    // Waits until a reading after the one numbered `sequence` has been
    // published: false when none comes within `wait` or the meter's port is
    // not open.
    virtual bool Wait_After(std::uint64_t sequence, std::chrono::milliseconds wait) = 0;
    // Whether the meter's port is open and its device there.
    virtual bool Meter_Present() = 0;
    // How old the newest reading is; infinite before the first.
    virtual double Seconds_Since_Latest() = 0;

    static constexpr std::size_t Kept_Readings = 65536;
};
