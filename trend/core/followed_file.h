#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/core/data_line.h"

class Series;

// Reads a data file and follows it as it grows, like "tail -f". A pipe, or
// the standard input named "-", is read as its lines come.
// Lines end in LF, CR LF or CR. A last line without its end is kept back
// until it is complete. A file that shrinks, whose bytes already read change,
// or that is replaced at its path (another inode, e.g. renamed over) is read
// again from the start, and the update says so.
// The name that stands for the standard input.
inline constexpr const char* Standard_Input = "-";

class Followed_File {
public:
    explicit Followed_File(std::string path);
    ~Followed_File();
    Followed_File(const Followed_File&) = delete;
    Followed_File& operator=(const Followed_File&) = delete;

    struct Update {
        bool restarted = false;        // truncated or replaced: the caller clears what it holds first
        std::vector<Data_Line> lines;  // the complete new lines understood, in file order
    };
    // Throws std::runtime_error naming the path when the file cannot be opened
    // at the first poll. Later, while the path is missing, nothing new comes.
    Update Poll();

    struct Appended {
        bool restarted = false;  // the series was cleared and the file read again from the start
        std::size_t lines = 0;   // lines appended to the series
    };
    // The same, straight into a series: no line is kept, for big files.
    Appended Poll_Into(Series& series, Quantity quantity);

    std::size_t Skipped() const;             // lines not understood so far (since the last restart)
    std::size_t First_Skipped_Line() const;  // 1-based line number of the first, 0 when none
    // 1-based line number of the first line read into a series whose time
    // lies before that of the line before it (since the last restart), 0
    // when the time never stepped back.
    std::size_t First_Line_Back() const;
    // The path named no file at the last poll (deleted, or being replaced):
    // what was read stays.
    bool Missing() const;
    const std::string& Path() const;

private:
    struct State;
    std::string path_;
    std::unique_ptr<State> state_;
};
