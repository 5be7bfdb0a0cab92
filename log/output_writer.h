#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

// Writes the data lines on a thread of its own, so that a reader that stalls
// (a pager, a slow pipe, a full disk on the far side) never stops the port
// from being read: the driver's small buffer would overflow within a second
// at the line's top rate and glue the records left in it. What the reader
// has not taken yet is held here up to a bound; lines that do not fit are
// refused whole, for the caller to count.
class Output_Writer {
public:
    // About two minutes of lines at the line's top rate.
    static constexpr std::size_t Most_Held = std::size_t{8} << 20;

    // Writes to fd (it stays the caller's until Switch_To replaces it). The
    // calling thread's signal mask is the writer's: block the signals the
    // program takes itself before this.
    explicit Output_Writer(int fd);
    Output_Writer(const Output_Writer&) = delete;
    Output_Writer& operator=(const Output_Writer&) = delete;
    // Does not wait for a writer stuck on a reader that never reads.
    ~Output_Writer();

    // Takes whole lines; false, keeping none of them, when they do not fit.
    bool Take(std::string lines);

    // After the lines taken so far, go on writing to fd and close the old
    // one, unless the old one was the first (it is not ours).
    void Switch_To(int fd);

    // Readable whenever the writer has written all it held, or stopped for
    // good; read it (Acknowledge) before waiting on it again.
    int Event_Handle() const;
    void Acknowledge() const;

    bool All_Written() const;
    // 0 while writing; otherwise the errno of the write that failed (EPIPE:
    // the reader has gone). Nothing more is written then.
    int Failure() const;

private:
    struct Item {
        std::string bytes;
        int switch_to = -1;
    };
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Item> items;
        std::size_t held = 0;
        bool writing = false;
        bool ending = false;
        int failure = 0;
        int event_fd = -1;
        int first_fd = -1;
    };
    static void Work(const std::shared_ptr<Shared>& shared, int fd);
    static void Tell(const Shared& shared);

    std::shared_ptr<Shared> shared_;
};
