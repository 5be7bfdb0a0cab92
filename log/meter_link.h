#pragma once

#include <chrono>
#include <ctime>
#include <string>

#include "measure/core/serial_port.h"

// How opening the meter's port went.
enum class Open_Outcome { Open, Missing, No_Permission, In_Use, Not_Terminal, Failed };

// The meter's port as the window opens it (same line settings, the same
// "COM1" -> "/dev/ttyS0" mapping), and claimed for this program alone: while
// it is open, nobody but root can open it too (TIOCEXCL), and a program that
// had it open already makes the open fail instead of sharing the records.
// With force, neither is done. Only a terminal is read: a file, a FIFO or a
// device such as /dev/zero would give bytes that no meter sent.
class Meter_Link {
public:
    Meter_Link(std::string device, bool force);
    Meter_Link(const Meter_Link&) = delete;
    Meter_Link& operator=(const Meter_Link&) = delete;
    ~Meter_Link();

    // message says why it did not open, naming the device and any other
    // program that has it.
    Open_Outcome Open(std::string& message);
    void Close();
    bool Active() const { return port_.Active(); }
    int Handle() const { return port_.Handle(); }
    // Everything that has arrived; empty when the device hung up or failed.
    std::string Read() { return port_.Read_Data(); }
    // Everything that arrives within the span, read as it comes, so that a
    // device that vanishes meanwhile takes none of it along: unplugging
    // throws away what the kernel holds unread. `gone`: the device hung up
    // or failed (what came before is returned). The process sleeps in the
    // kernel's read meanwhile, not woken for each record; only the thread
    // that opened the link calls it.
    std::string Gather(std::chrono::milliseconds span, bool& gone);
    const std::string& Path() const { return path_; }

private:
    TSerial_Port port_;
    std::string path_;
    bool force_;
    timer_t gather_timer_{};
    bool has_timer_ = false;
};
