#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Whether bytes wait unread in the input of the terminal open at the
// descriptor, without taking any; a failed look counts as bytes waiting.
bool Unread_Input_On(int terminal);

// A pseudo-terminal that stands in for a serial device: programs open the
// slave side through a symbolic link at a chosen path, as they would open
// /dev/ttyS0, and the tool talks through the master side.
//
// The tool keeps a descriptor of the slave open itself (and never reads it),
// so that the master never sees a hang-up while no program has the port open,
// and so that the slave is raw from the start: no echo of what the tool
// sends, even before a program has set the line.
class Pty_Link {
public:
    // Creates the pair and the link; an existing symbolic link at the path is
    // replaced, anything else there is left alone and fails the creation.
    // Throws std::runtime_error.
    explicit Pty_Link(const std::string& link_path);
    Pty_Link(const Pty_Link&) = delete;
    Pty_Link& operator=(const Pty_Link&) = delete;
    // Removes the link unless another tool has taken the path over since.
    ~Pty_Link();

    int Master() const { return master_; }
    const std::string& Slave_Name() const { return slave_name_; }
    const std::string& Link_Path() const { return link_path_; }

    // Hands bytes to the master without ever waiting. What does not fit
    // (nobody reads the port) is dropped. Returns the number of bytes taken.
    std::size_t Send(std::string_view bytes);

    // Whether bytes sent still wait on the slave side for a program to read.
    bool Holds_Unread() const { return Unread_Input_On(slave_); }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slave_name_;
    std::string link_path_;
};
