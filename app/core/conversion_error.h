#pragma once

#include <cstring>
#include <stdexcept>
#include <string>

// A text that is not a number. Nobody catches it where it arises: it leaves
// the handler and the user sees it in the generic error box.
class Conversion_Error : public std::runtime_error {
public:
    explicit Conversion_Error(const std::string& message) : std::runtime_error(message), message_(message) {}

    // The whole message. what() ends at the first NUL byte, and the text a
    // message quotes comes from outside (a meter chunk, a settings line) and
    // may hold NUL bytes.
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

// A file that cannot be read or written. Each file operation catches this
// around the whole operation and shows its own "Error! " message.
class Io_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Cannot open "/path/Results.txt": No such file or directory"
[[noreturn]] inline void Throw_File_Error(const std::string& what, const std::string& path, int error)
{
    throw Io_Error(what + " \"" + path + "\": " + std::strerror(error));
}
