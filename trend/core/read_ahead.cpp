/*
 * Two buffers circulate between a reader thread and the caller of Next, both taking the slots in
 * the same alternating order. A slot's full flag, changed under the mutex, says whose turn it is:
 * the reader fills a clear one, and Next hands out a set one. An empty piece ends the exchange and
 * carries the error, if any.
 */
#include "trend/core/read_ahead.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

Read_Ahead::Read_Ahead(int fd, off_t from, off_t to, std::size_t piece_size) : piece_size_(piece_size)
{
    // Left unset, not zeroed: every byte used is read into them first.
    for (Slot& slot : slots_)
        slot.buffer.reset(new char[piece_size]);
    // Started last, since the thread writes to the buffers at once.
    reader_ = std::thread([this, fd, from, to] { Read_All(fd, from, to); });
}

Read_Ahead::~Read_Ahead()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    // The buffers must outlive the thread, which may still be inside pread.
    reader_.join();
}

void Read_Ahead::Read_All(int fd, off_t from, off_t to)
{
    off_t offset = from;
    for (std::size_t k = 0;; k = (k + 1) % Slots) {
        Slot& slot = slots_[k];
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || !slot.full; });
            if (stop_)
                return;
        }
        // The slot is the reader's alone until it is marked full.
        std::size_t size = 0;
        int error = 0;
        // Only an interrupted read repeats; at `to` the loop is skipped, leaving size 0 as the end
        // mark.
        while (offset < to) {
            const auto want = static_cast<std::size_t>(std::min<off_t>(to - offset, static_cast<off_t>(piece_size_)));
            const ssize_t got = ::pread(fd, slot.buffer.get(), want, offset);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                error = errno;
            else
                size = static_cast<std::size_t>(got);
            break;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            slot.size = size;
            slot.error = error;
            slot.full = true;
        }
        changed_.notify_all();
        if (size == 0)
            return;  // the end, or an error: nothing follows
        offset += static_cast<off_t>(size);
    }
}

Read_Ahead::Piece Read_Ahead::Next()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (handed_out_) {
        Slot& done = slots_[next_];
        // The reader has returned, so this slot stays full and handed out; waiting for another
        // would never end.
        if (done.size == 0)
            return {nullptr, 0, done.error};  // asked again after the end
        // From here the reader may overwrite the piece returned last time.
        done.full = false;
        next_ = (next_ + 1) % Slots;
        handed_out_ = false;
        changed_.notify_all();
    }
    Slot& slot = slots_[next_];
    changed_.wait(lock, [&] { return slot.full; });
    handed_out_ = true;
    return {slot.buffer.get(), slot.size, slot.error};
}
