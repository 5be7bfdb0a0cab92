#pragma once

#include <cstddef>
#include <deque>
#include <string>

// The standard error codes this instrument reports, with their standard texts.
enum class Scpi_Error : int {
    Command_Error = -100,
    Invalid_Character = -101,
    Syntax_Error = -102,
    Parameter_Not_Allowed = -108,
    Missing_Parameter = -109,
    Undefined_Header = -113,
    Trigger_Ignored = -211,
    Init_Ignored = -213,
    Trigger_Deadlock = -214,
    Settings_Conflict = -221,
    Data_Out_Of_Range = -222,
    Illegal_Parameter_Value = -224,
    Data_Corrupt_Or_Stale = -230,
    Queue_Overflow = -350,
    Input_Buffer_Overrun = -363,
    Query_Interrupted = -410,
};

// "-113,\"Undefined header\"": the answer of SYSTem:ERRor? for one entry.
std::string Scpi_Error_Answer(int code);

// The bit of the event status register an error sets: command errors
// (-1xx) bit 5, execution errors (-2xx) bit 4, device-dependent errors
// (-3xx) bit 3, query errors (-4xx) bit 2.
int Scpi_Event_Bit_Of(int code);

// First in, first out. When a new error finds the queue full, the newest
// entry becomes -350, so a client reading it knows that errors were lost
// after the ones before it.
class Scpi_Error_Queue {
public:
    static constexpr std::size_t Capacity = 20;

    void Push(int code);
    // The oldest error, or 0 (no error) when the queue is empty.
    int Pop();
    void Clear() { codes_.clear(); }
    bool Empty() const { return codes_.empty(); }
    std::size_t Size() const { return codes_.size(); }

private:
    std::deque<int> codes_;
};
