#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "measure/core/readouts.h"

// Messages on stderr, and, when asked for, one live line there (readings so
// far, records not understood, the last reading) that each message first
// wipes, so that neither is written into the middle of the other.
class Status_Line {
public:
    // "oscarel-log: " and the text, on a line of its own; not with --quiet.
    void Message(const std::string& text);
    // The same, with --quiet too.
    void Error(const std::string& text);

    void Set_Quiet(bool quiet) { quiet_ = quiet; }

    // The live line, on a terminal on stderr: only when the data is known to
    // go elsewhere, since a line drawn over with "\r" would run into data
    // lines on the same terminal (through a pipe and `tee` too, which cannot
    // be seen from here). It is cut to the terminal's width: a wrapped line
    // cannot be drawn over and leaves a trail.
    void Set_Live(bool live);

    // The terminal's width again (after SIGWINCH), and the line drawn anew.
    void Resize();

    // The counts and the last reading (none yet: null); drawn at most a few
    // times a second.
    void Show(std::int64_t readings, std::int64_t not_understood, const Readouts* last);

    bool Live() const { return live_; }

    // Leaves the terminal without a live line.
    void Finish();

private:
    void Write(const std::string& text);
    void Draw();
    void Wipe();

    bool quiet_ = false;
    bool live_ = false;
    bool shown_ = false;
    std::size_t width_ = 80;
    std::string text_;
    std::chrono::steady_clock::time_point drawn_{};
};

// Whether lines written to fd surely stay off the terminal on stderr: a
// regular file, or a device that is not that terminal (/dev/null, another
// terminal). A pipe or a socket may end on it.
bool Output_Stays_Off_The_Terminal(int fd);
