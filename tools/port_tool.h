#pragma once

#include <chrono>
#include <csignal>
#include <optional>
#include <string>

#include "tools/command_input.h"
#include "tools/pty_link.h"

// The loop of a stand-in tool: it waits, without ever blocking on either,
// for what arrives at its port and for command lines on standard input,
// until a quit, a stop signal or (if asked) the end of its input.
class Port_Tool {
public:
    Port_Tool(const std::string& link_path, bool quit_on_eof);
    virtual ~Port_Tool() = default;
    Port_Tool(const Port_Tool&) = delete;
    Port_Tool& operator=(const Port_Tool&) = delete;

    // Prints "ready PATH" once the port can be opened, then loops. Returns
    // the exit status.
    int Run(const sigset_t& wait_mask);

protected:
    // The port is readable, or reports a hang-up or an error in `events`.
    virtual void Port_Event(short events) = 0;
    virtual void Obey(const std::string& line) = 0;
    // How long the loop may wait at most; nothing: until something arrives.
    virtual std::optional<std::chrono::nanoseconds> Wait_Limit() { return std::nullopt; }
    // Runs after each wake-up, whatever woke the loop.
    virtual void After_Wake() {}

    void Quit() { quit_ = true; }
    Pty_Link& Port() { return port_; }

private:
    Pty_Link port_;
    Command_Input input_;
    bool quit_on_eof_;
    bool quit_ = false;
};
