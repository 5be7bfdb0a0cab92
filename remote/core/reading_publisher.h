#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "measure/core/limit_check.h"
#include "remote/core/published_reading.h"
#include "remote/core/seqlock.h"

// The one place a program publishes its readings to remote clients. The
// program's thread never waits here: it writes a copy that clients read
// without a lock, and wakes those waiting for the next reading. Only the
// program's one thread calls the setters.
class Reading_Publisher final : public Reading_Source {
public:
    Reading_Publisher();

    // Whether readings can come: the meter's port is open and the meter is
    // there. A client waiting for the next reading is answered at once while
    // they cannot.
    void Set_Live(bool live);
    // A reading, stamped with the time it is published.
    void Publish(const Readout_Inputs& inputs);
    // A line judged against the limits.
    void Publish_Limit(Limit_Result result);
    // A record the program could not read.
    void Count_Not_Understood();
    // The program's impedance or zero changed without a new reading.
    void Set_Scaling(const Program_Scaling& scaling);
    // The device the program reads the meter on.
    void Set_Device(std::string_view device);
    // A program that writes lines: how many so far, and how many records it
    // dropped because the output did not take them.
    void Count_Lines(std::uint64_t lines_written, std::uint64_t records_dropped);

    // What monitoring asks for: the counts so far and the latest reading.
    Publisher_Summary Summary() const;
    // The same, with the readings just before the latest.
    Publisher_Summary Summary(Recent_Readings& recent) const;

    // How many changes there have been (readings, the meter coming or
    // going), and a wait of at most `limit` until that count is no longer
    // `seen`, for the clients that follow every change.
    std::uint32_t Change_Count() const { return changes_.load(std::memory_order_acquire); }
    void Wait_For_Change(std::uint32_t seen, std::chrono::nanoseconds limit);

    std::optional<Published_Reading> Latest() override;
    std::optional<Published_Reading> Next(std::chrono::milliseconds wait) override;
    Program_Scaling Scaling() override;
    std::vector<Published_Reading> Since(std::uint64_t sequence, std::size_t most) override;
    bool Wait_After(std::uint64_t sequence, std::chrono::milliseconds wait) override;
    bool Meter_Present() override;
    double Seconds_Since_Latest() override;

private:
    struct State {
        Publisher_Summary summary;
        Program_Scaling scaling;
        Recent_Readings recent;
    };
    void Store_And_Wake();

    State written_;  // the writer's own copy
    Seqlock<State> shared_;
    // The newest readings, each in its own slot by its sequence, so that a
    // client averaging or collecting triggered readings finds the ones it
    // did not wait for.
    std::unique_ptr<Seqlock<Published_Reading>[]> kept_;
    // Counts every change, for the clients waiting on it (a futex word).
    std::atomic<std::uint32_t> changes_{0};
    std::atomic<int> waiting_{0};
};
