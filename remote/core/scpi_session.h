#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "measure/core/limit_check.h"
#include "measure/core/running_statistics.h"
#include "output/core/data_line.h"
#include "remote/core/instrument_identity.h"
#include "remote/core/published_reading.h"
#include "remote/core/scpi_error_queue.h"
#include "remote/core/scpi_message.h"
#include "remote/core/scpi_parameter.h"
#include "remote/core/scpi_status.h"
#include "remote/core/triggered_acquisition.h"

// How one client wants its readings: volts, or one of the three dB
// quantities against its own impedance and dBr zero.
struct Scpi_Scaling {
    enum class Function { DB, DBM, DBV };
    Function function = Function::DBM;
    bool on = false;
    std::int32_t impedance = 50;
    double zero_dbm = 0.0;
};

// What one client has the meter do with its readings before it answers them:
// average, correct for what is in front of it, judge against limits, sum up.
struct Scpi_Measure_Settings {
    bool averaging = true;  // with a count of 1 each reading is one record
    std::int64_t average_count = 1;
    bool offset_on = false;
    double offset_db = 0.0;
    bool limits_on = false;
    Level_Limits limits;
    bool statistics_on = false;
    bool bus_trigger = false;
    std::int64_t samples = 1;
    std::int64_t triggers = 1;
    bool zero_at_next_reading = false;
};

// The SCPI conversation with one client: lines in, answer lines out, and the
// client's own status registers, error queue and scaling. It knows nothing of
// sockets; the readings come from a Reading_Source.
class Scpi_Session {
public:
    // How long READ? and MEASure? wait for a reading unless the client says
    // (SYSTem:TIMeout): under the 2 s a VISA client waits by default, so no
    // answer comes after its client has given up on it.
    static constexpr std::chrono::milliseconds Default_Read_Wait{1500};
    static constexpr std::chrono::milliseconds Longest_Read_Wait{60000};

    Scpi_Session(Reading_Source& readings, Instrument_Identity identity);

    // One line without its line end. The answer line (no line end) when the
    // line held a query that answered, else nothing.
    std::optional<std::string> Execute(std::string_view line);

    // An error the transport found (a line too long, say).
    void Report(int code);

    const Scpi_Scaling& Scaling() const { return scaling_; }

    // The status byte as *STB? answers it, for a transport's own status
    // query (VXI-11's device_readstb, HiSLIP's AsyncStatusQuery).
    int Status_Byte();

    // A trigger from the transport (a device trigger of VXI-11 or HiSLIP), the
    // same as *TRG.
    void Trigger();

private:
    using Handler = void (Scpi_Session::*)(const Scpi_Unit&, std::vector<std::string>&);
    struct Command;
    static const std::vector<Command>& Commands();
    static const Command* Find(const Scpi_Unit& unit, const std::vector<std::string>& mnemonics);

    void Run(const Scpi_Unit& unit, std::vector<std::string>& answers);
    // Brings the condition registers up to the program's state; called
    // before each line and each status byte.
    void Refresh_Conditions();
    bool Takes_No_Parameter(const Scpi_Unit& unit);
    const std::string* One_Parameter(const Scpi_Unit& unit);
    // A setting and its query: the query answers current(), the command
    // hands its one parameter to apply(), which is false for a value it
    // cannot take.
    template <typename Current, typename Apply>
    void Setting(const Scpi_Unit& unit, std::vector<std::string>& answers, Current current, Apply apply);
    // A numeric setting: the command takes a number (with one of the
    // suffixes, or MIN, MAX, DEF), the query answers current() or, given
    // MIN, MAX or DEF, what that stands for.
    template <typename Current, typename Apply>
    void Numeric_Setting(const Scpi_Unit& unit, std::vector<std::string>& answers, const Scpi_Numeric_Range& range,
                         std::initializer_list<Scpi_Suffix> suffixes, Current current, Apply apply);
    static bool Set_Register(const std::string& parameter, int maximum, int& register_value);
    void Status_Event(const Scpi_Unit& unit, std::vector<std::string>& answers, Scpi_Status_Register& status);
    void Status_Condition(const Scpi_Unit& unit, std::vector<std::string>& answers, Scpi_Status_Register& status);
    template <typename Get, typename Set>
    void Status_Mask(const Scpi_Unit& unit, std::vector<std::string>& answers, int maximum, Get get, Set set);
    void Answer_Reading(const std::optional<Published_Reading>& reading, bool in_volts,
                        std::vector<std::string>& answers);
    // A count or level setting: as Numeric_Setting, but a number outside
    // the range is -222 rather than not a value at all.
    template <typename Current, typename Apply>
    void Ranged_Setting(const Scpi_Unit& unit, std::vector<std::string>& answers, const Scpi_Numeric_Range& range,
                        Current current, Apply apply);
    // A number (or MIN, MAX, DEF) within `range`; else false, with -224 or
    // -222 reported.
    bool Number_In_Range(const std::string& parameter, const Scpi_Numeric_Range& range, double& value);
    template <typename Apply>
    void Boolean_Setting(const Scpi_Unit& unit, std::vector<std::string>& answers, bool current, Apply apply);
    std::int64_t Records_Per_Reading() const;
    Triggered_Acquisition::Plan Plan() const;
    // The text of a reading in the client's quantity, after its offset; it is
    // judged and summed up as a measurement.
    std::string Measured(const Level_Sample& sample, bool in_volts);
    std::string Text_In_Quantity(const Readout_Texts& values, bool in_volts) const;
    void Judge(const std::string& text);
    // Hands the acquisition the records it wants; with `wait`, until it has
    // them all or waits for a trigger. false when the records stopped coming
    // (reported).
    bool Advance(Triggered_Acquisition& acquisition, bool wait, bool in_volts);
    // *OPC?, *WAI and FETCh? wait for the connection's acquisition; false
    // when it cannot end (reported).
    bool Finish_Acquisition();
    // MEASure? and CONFigure's expected value and resolution: taken, and
    // changing nothing.
    bool Takes_Range_And_Resolution(const Scpi_Unit& unit);
    void Take_Readings(const Scpi_Unit& unit, std::vector<std::string>& answers, bool in_volts);
    void Answer_Kept(std::size_t most, bool remove, bool block, std::vector<std::string>& answers);

    void Identify(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Reset(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Clear_Status(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Event_Enable(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Event_Status(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Request_Enable(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Status_Byte(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Operation_Complete(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Wait(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Self_Test(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Next_Error(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Version(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Read_Wait(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Operation_Event(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Operation_Condition(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Operation_Enable(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Operation_Positive(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Operation_Negative(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Questionable_Event(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Questionable_Condition(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Questionable_Enable(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Questionable_Positive(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Questionable_Negative(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Status_Preset(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Read(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Fetch(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Fetch_Record(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Measure(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Scale_Function(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Scale_State(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Scale_Impedance(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Scale_Reference(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Scale_Reference_Auto(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Average_Count(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Average_State(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Offset(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Offset_State(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Limit_Lower(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Limit_Upper(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Limit_State(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Limit_Clear(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Limit_Fail(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Statistics_State(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Statistics_Clear(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Statistics_Figure(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Initiate(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Abort(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Bus_Trigger(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Trigger_Source(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Trigger_Count(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Sample_Count(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Data_Points(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Data_Remove(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Read_Block(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Configure(const Scpi_Unit& unit, std::vector<std::string>& answers);
    void Error_Count(const Scpi_Unit& unit, std::vector<std::string>& answers);

    Reading_Source& readings_;
    Instrument_Identity identity_;
    Scpi_Error_Queue errors_;
    Scpi_Status status_;
    Scpi_Scaling scaling_;
    std::chrono::milliseconds read_wait_ = Default_Read_Wait;
    Scpi_Measure_Settings measure_;
    Running_Statistics statistics_;
    bool limit_failed_ = false;
    // INITiate's readings; Idle until the first.
    Triggered_Acquisition acquisition_;
    std::vector<std::string> path_;  // the node a relative header starts from

    // A client polling faster than the meter reads the same reading again
    // and again: its texts are worked out once per reading and scaling.
    struct Cached_Values {
        std::uint64_t sequence = 0;
        std::int32_t impedance = 0;
        double zero_dbm = 0.0;
        Readout_Texts values;
    };
    Cached_Values cached_;
};
