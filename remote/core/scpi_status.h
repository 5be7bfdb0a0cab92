#pragma once

#include <cstdint>

// One of SCPI's status structures (OPERation, QUEStionable): a condition
// register that follows the instrument's state, transition filters that say
// which changes of a condition bit latch, the event register they latch into,
// and the enable mask whose bits make the summary. Bit 15 is never used.
class Scpi_Status_Register {
public:
    static constexpr int Used_Bits = 0x7fff;

    // Sets or clears condition bits; a change the filters pass latches
    // into the event register.
    void Set_Condition(int bits, bool on);
    int Condition() const { return condition_; }
    // Reading the event register clears it.
    int Take_Event();
    int Event() const { return event_; }
    void Clear_Event() { event_ = 0; }
    void Clear_Event(int bits) { event_ &= ~bits; }
    void Set_Enable(int mask) { enable_ = mask & Used_Bits; }
    int Enable() const { return enable_; }
    void Set_Positive_Transition(int mask) { positive_ = mask & Used_Bits; }
    int Positive_Transition() const { return positive_; }
    void Set_Negative_Transition(int mask) { negative_ = mask & Used_Bits; }
    int Negative_Transition() const { return negative_; }
    // STATus:PRESet: nothing enabled, every rise latches, no fall does.
    void Preset();
    bool Summary() const { return (event_ & enable_) != 0; }

private:
    int condition_ = 0;
    int event_ = 0;
    int enable_ = 0;
    int positive_ = Used_Bits;
    int negative_ = 0;
};

// A connection's status reporting as IEEE 488.2 and SCPI lay it out: the
// standard event status register and its enable, the service request enable,
// the two SCPI structures and the status byte that sums them up.
class Scpi_Status {
public:
    // Status byte bits.
    static constexpr int Error_Queued_Bit = 1 << 2;
    static constexpr int Questionable_Summary_Bit = 1 << 3;
    static constexpr int Event_Summary_Bit = 1 << 5;
    static constexpr int Request_Service_Bit = 1 << 6;
    static constexpr int Operation_Summary_Bit = 1 << 7;

    // Standard event status register bits.
    static constexpr int Operation_Complete_Bit = 1 << 0;

    // OPERation condition bits: readings are coming (the meter is there and
    // read, its latest reading fresh).
    static constexpr int Measuring_Bit = 1 << 4;

    Scpi_Status_Register operation;
    Scpi_Status_Register questionable;

    void Set_Event_Status(int bits) { event_status_ |= bits & 0xff; }
    // *ESR?: reading it clears it.
    int Take_Event_Status();
    int Event_Status() const { return event_status_; }
    void Set_Event_Enable(int mask) { event_enable_ = mask & 0xff; }
    int Event_Enable() const { return event_enable_; }
    // The summary bit itself cannot be enabled.
    void Set_Request_Enable(int mask) { request_enable_ = mask & 0xff & ~Request_Service_Bit; }
    int Request_Enable() const { return request_enable_; }

    // *STB?, and what a VXI-11 or HiSLIP status query reads: `error_queued`
    // is whether the error queue holds anything.
    int Status_Byte(bool error_queued) const;
    // *CLS: every event register empties (the caller empties the error queue).
    void Clear();
    // STATus:PRESet.
    void Preset();

private:
    int event_status_ = 0;
    int event_enable_ = 0;
    int request_enable_ = 0;
};
