#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "measure/core/readouts.h"

// Messages on stderr, and, when stderr is a terminal, one live line there
// (readings so far, records not understood, the last reading) that each
// message and each data line on the same terminal first wipes, so neither
// is ever written into the middle of the other.
class Status_Line {
public:
    Status_Line();

    // "oscarel-log: " and the text, on a line of its own.
    void Message(const std::string& text);

    // Before a data line goes to stdout.
    void Before_Output();

    // The counts and the last reading (none yet: null); drawn at most a few
    // times a second.
    void Show(std::int64_t readings, std::int64_t not_understood, const Readouts* last);

    bool Live() const { return live_; }

    // Leaves the terminal without a live line.
    void Finish();

private:
    void Write(const std::string& text);
    void Wipe();

    bool live_ = false;           // stderr is a terminal
    bool same_terminal_ = false;  // stdout is that terminal too
    bool shown_ = false;
    std::string text_;
    std::chrono::steady_clock::time_point drawn_{};
};
