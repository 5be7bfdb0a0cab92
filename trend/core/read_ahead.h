#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

// A file's bytes [from, to) read in pieces on a thread of its own, one piece
// ahead of their user: the copy out of the page cache, a good share of the
// reading of a big file, is then done on the second core while the lines of
// the piece before are taken apart. The pieces are exactly those the user
// would have read in turn: a short read is followed by a read from where it
// stopped, and the end of the file before `to` ends them.
class Read_Ahead {
public:
    // Starts reading at once; `fd` must stay open while this lives.
    Read_Ahead(int fd, off_t from, off_t to, std::size_t piece_size);
    ~Read_Ahead();  // waits for the read under way, if any
    Read_Ahead(const Read_Ahead&) = delete;
    Read_Ahead& operator=(const Read_Ahead&) = delete;

    struct Piece {
        const char* data;
        std::size_t size;  // 0: no more (the end reached, or the error below)
        int error;         // errno of a read that failed, else 0
    };
    // The next piece in file order, waiting for it; valid until the next call.
    Piece Next();

private:
    struct Slot {
        std::unique_ptr<char[]> buffer;
        std::size_t size = 0;
        int error = 0;
        bool full = false;
    };
    void Read_All(int fd, off_t from, off_t to);

    static constexpr std::size_t Slots = 2;
    const std::size_t piece_size_;
    Slot slots_[Slots];
    std::size_t next_ = 0;     // the slot Next hands out next
    bool handed_out_ = false;  // a slot is with the user until the next call
    bool stop_ = false;        // the user is gone: read no more
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread reader_;
};
