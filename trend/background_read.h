#pragma once

#include <cstddef>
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

    bool Done() const;
    // The traces read; only once Done, and only once.
    Read_Files Take();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
