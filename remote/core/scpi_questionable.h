#pragma once

// The questionable status registers of one connection, as SCPI has them: a
// condition register that says what holds now, an event register that keeps
// every bit set since it was last read, and the enable mask whose bits set
// bit 3 of the status byte.
class Scpi_Questionable {
public:
    static constexpr int Meter_Gone_Bit = 1 << 9;
    static constexpr int No_Reading_Bit = 1 << 10;  // none for 3 s
    static constexpr int Lower_Limit_Failed_Bit = 1 << 11;
    static constexpr int Upper_Limit_Failed_Bit = 1 << 12;
    static constexpr int Limit_Bits = Lower_Limit_Failed_Bit | Upper_Limit_Failed_Bit;

    // A state: the condition's bits of `mask` become those of `bits`; a bit
    // that was clear and is now set goes into the event register.
    void Update(int mask, int bits)
    {
        const int before = condition_;
        condition_ = (condition_ & ~mask) | (bits & mask);
        event_ |= condition_ & ~before;
    }
    // A judgement of one reading: the condition's bits of `mask` become
    // `bits`, and those set go into the event register again even if they
    // were set before, so that each failing reading is seen.
    void Judge(int mask, int bits)
    {
        condition_ = (condition_ & ~mask) | (bits & mask);
        event_ |= bits & mask;
    }
    void Clear(int mask)
    {
        condition_ &= ~mask;
        event_ &= ~mask;
    }
    void Clear_Event() { event_ = 0; }
    int Condition() const { return condition_; }
    // Reading the event register clears it.
    int Take_Event()
    {
        const int event = event_;
        event_ = 0;
        return event;
    }
    int Enable() const { return enable_; }
    void Set_Enable(int enable) { enable_ = enable; }
    bool Summary() const { return (event_ & enable_) != 0; }

private:
    int condition_ = 0;
    int event_ = 0;
    int enable_ = 0;
};
