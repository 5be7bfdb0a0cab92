#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "measure/core/published_reading.h"

// The one place a program publishes its readings to remote clients.
// Publishing takes a lock for a copy and never waits for a client; a client
// waiting for the next reading sleeps on the board.
class Reading_Board final : public Reading_Source {
public:
    explicit Reading_Board(std::chrono::milliseconds next_wait = std::chrono::seconds(3));

    // Whether readings can come: the meter's port is open and the meter is
    // there. A client waiting for the next reading is answered at once while
    // they cannot.
    void Set_Live(bool live);
    void Publish(const Readout_Inputs& inputs);
    // A record the program could not read.
    void Count_Not_Understood();

    // What monitoring asks for: the counts so far and the latest reading.
    Board_Summary Summary();
    // The program's impedance or zero changed without a new reading.
    void Set_Scaling(const Program_Scaling& scaling);

    std::optional<Published_Reading> Latest() override;
    std::optional<Published_Reading> Next() override;
    Program_Scaling Scaling() override;

private:
    std::mutex mutex_;
    std::condition_variable published_;
    Published_Reading latest_;
    Program_Scaling scaling_;
    bool live_ = false;
    std::uint64_t not_understood_ = 0;
    std::chrono::system_clock::time_point published_at_;
    std::chrono::milliseconds next_wait_;
};
