#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

// The meter and the computer at the far end of the transfer port, each a
// tool on a pseudo-terminal linked inside the test's working directory.

class Meter_Stand_In {
public:
    Meter_Stand_In(const std::string& directory, const std::vector<std::string>& options);
    // A command of the simulator's standard input ("count 1000", "raw ...").
    void Command(const std::string& line);
    const std::string& Path() const { return path_; }
    // The pseudo-terminal device behind the link.
    std::string Device() const;

private:
    std::string path_;
    std::unique_ptr<Child_Process> process_;
};

class Peer_Stand_In {
public:
    explicit Peer_Stand_In(const std::string& directory);
    // Sends the bytes at once, as one chunk (escapes as the tool reads them).
    void Send(const std::string& escaped_text);
    // Everything received until a CR LF ended it, unescaped; what was
    // received so far when the time is up.
    std::string Next_Line(std::chrono::milliseconds timeout);
    // Whatever else arrives within the time.
    std::string Received_Within(std::chrono::milliseconds time);
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<Child_Process> process_;
    std::string received_;
};
