#pragma once

#include <stdexcept>

// A text that is not a number. Nobody catches it where it arises: it leaves
// the handler and the user sees it in the generic error box.
class Conversion_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be read or written. Each file operation catches this
// around the whole operation and shows its own "Error! " message.
class Io_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
