#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

class Serial_Error : public std::runtime_error {
public:
    explicit Serial_Error(const std::string& message, int error_number = 0)
        : std::runtime_error(message),
          error_number_(error_number)
    {
    }
    // Why an open failed (errno), for callers that tell "missing" from
    // "no permission"; 0 when no system call failed.
    int Error_Number() const { return error_number_; }

private:
    int error_number_ = 0;
};

enum class Parity_Kind { None, Odd, Even };
enum class Flow_Control_Kind { None, Hardware, Software };

// What a wait on the port found.
enum class Line_State { Data, Quiet, Gone };

// "COM1" -> "/dev/ttyS0", "/dev/ttyS01" -> "/dev/ttyS1", anything else unchanged.
std::string Map_Device_Name(std::string_view name);

// A serial port over termios. Opening, reading and closing behave as the meter
// link needs them on Linux; a pseudo-terminal opens like a real port.
class TSerial_Port {
public:
    TSerial_Port() = default;
    TSerial_Port(const TSerial_Port&) = delete;
    TSerial_Port& operator=(const TSerial_Port&) = delete;
    ~TSerial_Port();

    std::string Device = "/dev/ttyS0";
    int BaudRate = 115200;
    int DataBits = 8;
    Parity_Kind Parity = Parity_Kind::None;
    int StopBits = 1;
    Flow_Control_Kind FlowControl = Flow_Control_Kind::None;
    bool Line_Mode = false;
    // While open, nobody but root may open the device too (TIOCEXCL).
    bool Exclusive = false;

    // The line both of the program's ports use: the given speed, 8 data
    // bits, no parity, 1 stop bit, no flow control, bytes as they come.
    void Use_8N1(int baud_rate);

    bool Active() const { return fd_ >= 0; }

    // Does nothing when open. Throws Serial_Error "Could not open device <name>".
    void Open();
    // Does nothing when closed.
    void Close();

    // Everything the driver holds now, possibly nothing; never waits.
    // Throws Serial_Error "Serial port error: can not read from a closed port."
    std::string Read_Data();
    // True when received bytes wait; no wait, consumes nothing; false when closed.
    bool Data_Waiting() const;
    // Hands the whole text to the device in one write; failures are not
    // reported. What a full device did not take is kept and goes out first,
    // by Send_Unsent, so a text is never cut off with another after it.
    void Write_Data(std::string_view text);
    // Tries again to write what a write left over; true when nothing is left.
    bool Send_Unsent();
    // The device hung up (a pseudo-terminal's other end closed, an adapter
    // pulled); false when closed.
    bool Hung_Up() const;

    // Waits up to timeout_ms for received bytes. Once bytes are there and
    // they do not end a line, it waits a little for the rest of the line, so a
    // record arriving a few bytes at a time is read whole. Gone: the device
    // hung up or fails to read.
    Line_State Wait_For_Data(int timeout_ms);

    // Closes and opens the same device again with the same settings, quietly;
    // true when it is open afterwards. For a device that went away and came back.
    bool Reopen();

    // Throws away what has arrived and not been read.
    void Discard_Input();

    int Handle() const { return fd_; }

private:
    std::size_t Take_Arrived(std::string& into);

    int fd_ = -1;
    // Bytes a wait has already taken from the driver while letting a record
    // arrive whole; the next read hands them out first.
    std::string held_;
    // The part of the last text written that the device did not take.
    std::string unsent_;
};
