/*
 * Latches condition changes into event registers, where they stay until taken or cleared, and
 * folds the enabled events into the status byte.
 */
#include "remote/core/scpi_status.h"

void Scpi_Status_Register::Set_Condition(int bits, bool on)
{
    bits &= Used_Bits;
    const int before = condition_;
    condition_ = on ? (condition_ | bits) : (condition_ & ~bits);
    // Setting 0x30 over a condition of 0x10 makes only 0x20 rise, so repeating a state latches
    // nothing new.
    const int rose = condition_ & ~before;
    const int fell = before & ~condition_;
    event_ |= (rose & positive_) | (fell & negative_);
}

int Scpi_Status_Register::Take_Event()
{
    const int event = event_;
    event_ = 0;
    return event;
}

void Scpi_Status_Register::Preset()
{
    // Condition bits and events already latched stay as they are.
    enable_ = 0;
    positive_ = Used_Bits;
    negative_ = 0;
}

int Scpi_Status::Take_Event_Status()
{
    const int status = event_status_;
    event_status_ = 0;
    return status;
}

int Scpi_Status::Status_Byte(bool error_queued) const
{
    int status = 0;
    if (error_queued)
        status |= Error_Queued_Bit;
    if (questionable.Summary())
        status |= Questionable_Summary_Bit;
    if ((event_status_ & event_enable_) != 0)
        status |= Event_Summary_Bit;
    if (operation.Summary())
        status |= Operation_Summary_Bit;
    // Comes last because it tests the bits gathered above against the mask, which cannot hold bit
    // 6 itself.
    if ((status & request_enable_) != 0)
        status |= Request_Service_Bit;
    return status;
}

void Scpi_Status::Clear()
{
    event_status_ = 0;
    operation.Clear_Event();
    questionable.Clear_Event();
}

void Scpi_Status::Preset()
{
    operation.Preset();
    questionable.Preset();
}
