#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "trend/trace.h"

// Files read into traces on a thread of their own, so that the window stays
// responsive and painted however big the files are, or however long a file
// (a pipe with no writer yet) takes to open. A read no longer wanted is let
// run to its end and its result thrown away; the program need not wait for
// it to quit.
class Background_Read {
public:
    Background_Read(const File_Paths& paths, Quantity quantity, std::size_t first_colour);
    ~Background_Read();
    Background_Read(const Background_Read&) = delete;
    Background_Read& operator=(const Background_Read&) = delete;

    // `done` runs once the files are read (on the reading thread, or at once
    // when they are), unless this object is gone by then: it may only post
    // to the thread that waits.
    void When_Done(std::function<void()> done);
    bool Done() const;
    // The traces read; only once Done, and only once.
    Read_Files Take();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
