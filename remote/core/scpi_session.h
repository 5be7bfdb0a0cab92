#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/core/data_line.h"
#include "remote/core/instrument_identity.h"
#include "remote/core/published_reading.h"
#include "remote/core/scpi_error_queue.h"
#include "remote/core/scpi_message.h"
#include "remote/core/scpi_parameter.h"
#include "remote/core/scpi_status.h"

// How one client wants its readings: volts, or one of the three dB
// quantities against its own impedance and dBr zero.
struct Scpi_Scaling {
    enum class Function { DB, DBM, DBV };
    Function function = Function::DBM;
    bool on = false;
    std::int32_t impedance = 50;
    double zero_dbm = 0.0;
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

    Reading_Source& readings_;
    Instrument_Identity identity_;
    Scpi_Error_Queue errors_;
    Scpi_Status status_;
    Scpi_Scaling scaling_;
    std::chrono::milliseconds read_wait_ = Default_Read_Wait;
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
