#include "remote/core/scpi_session.h"

#include <cmath>
#include <type_traits>
#include <utility>

#include "app/core/number_text.h"
#include "output/core/data_line.h"
#include "remote/core/scpi_header.h"
#include "remote/core/scpi_parameter.h"

namespace {

// The dBr zero a client may set, either way: far past any signal.
constexpr double Largest_Zero_dBm = 1000.0;

int Code(Scpi_Error error)
{
    return static_cast<int>(error);
}

std::string Join(const std::vector<std::string>& answers)
{
    std::string line;
    for (const std::string& answer : answers) {
        if (!line.empty()) {
            line += ';';
        }
        line += answer;
    }
    return line;
}

}  // namespace

struct Scpi_Session::Command {
    bool common;
    Scpi_Header_Pattern header;
    bool query;
    Handler handler;
};

const std::vector<Scpi_Session::Command>& Scpi_Session::Commands()
{
    static const std::vector<Command> commands = {
        {true, Scpi_Header_Pattern("IDN"), true, &Scpi_Session::Identify},
        {true, Scpi_Header_Pattern("RST"), false, &Scpi_Session::Reset},
        {true, Scpi_Header_Pattern("CLS"), false, &Scpi_Session::Clear_Status},
        {true, Scpi_Header_Pattern("ESE"), false, &Scpi_Session::Event_Enable},
        {true, Scpi_Header_Pattern("ESE"), true, &Scpi_Session::Event_Enable},
        {true, Scpi_Header_Pattern("ESR"), true, &Scpi_Session::Event_Status},
        {true, Scpi_Header_Pattern("SRE"), false, &Scpi_Session::Request_Enable},
        {true, Scpi_Header_Pattern("SRE"), true, &Scpi_Session::Request_Enable},
        {true, Scpi_Header_Pattern("STB"), true, &Scpi_Session::Status_Byte},
        {true, Scpi_Header_Pattern("OPC"), false, &Scpi_Session::Operation_Complete},
        {true, Scpi_Header_Pattern("OPC"), true, &Scpi_Session::Operation_Complete},
        {true, Scpi_Header_Pattern("WAI"), false, &Scpi_Session::Wait},
        {true, Scpi_Header_Pattern("TST"), true, &Scpi_Session::Self_Test},
        {false, Scpi_Header_Pattern("SYSTem:ERRor[:NEXT]"), true, &Scpi_Session::Next_Error},
        {false, Scpi_Header_Pattern("SYSTem:VERSion"), true, &Scpi_Session::Version},
        {false, Scpi_Header_Pattern("SYSTem:TIMeout"), false, &Scpi_Session::Read_Wait},
        {false, Scpi_Header_Pattern("SYSTem:TIMeout"), true, &Scpi_Session::Read_Wait},
        {false, Scpi_Header_Pattern("STATus:OPERation[:EVENt]"), true, &Scpi_Session::Operation_Event},
        {false, Scpi_Header_Pattern("STATus:OPERation:CONDition"), true, &Scpi_Session::Operation_Condition},
        {false, Scpi_Header_Pattern("STATus:OPERation:ENABle"), false, &Scpi_Session::Operation_Enable},
        {false, Scpi_Header_Pattern("STATus:OPERation:ENABle"), true, &Scpi_Session::Operation_Enable},
        {false, Scpi_Header_Pattern("STATus:OPERation:PTRansition"), false, &Scpi_Session::Operation_Positive},
        {false, Scpi_Header_Pattern("STATus:OPERation:PTRansition"), true, &Scpi_Session::Operation_Positive},
        {false, Scpi_Header_Pattern("STATus:OPERation:NTRansition"), false, &Scpi_Session::Operation_Negative},
        {false, Scpi_Header_Pattern("STATus:OPERation:NTRansition"), true, &Scpi_Session::Operation_Negative},
        {false, Scpi_Header_Pattern("STATus:QUEStionable[:EVENt]"), true, &Scpi_Session::Questionable_Event},
        {false, Scpi_Header_Pattern("STATus:QUEStionable:CONDition"), true, &Scpi_Session::Questionable_Condition},
        {false, Scpi_Header_Pattern("STATus:QUEStionable:ENABle"), false, &Scpi_Session::Questionable_Enable},
        {false, Scpi_Header_Pattern("STATus:QUEStionable:ENABle"), true, &Scpi_Session::Questionable_Enable},
        {false, Scpi_Header_Pattern("STATus:QUEStionable:PTRansition"), false, &Scpi_Session::Questionable_Positive},
        {false, Scpi_Header_Pattern("STATus:QUEStionable:PTRansition"), true, &Scpi_Session::Questionable_Positive},
        {false, Scpi_Header_Pattern("STATus:QUEStionable:NTRansition"), false, &Scpi_Session::Questionable_Negative},
        {false, Scpi_Header_Pattern("STATus:QUEStionable:NTRansition"), true, &Scpi_Session::Questionable_Negative},
        {false, Scpi_Header_Pattern("STATus:PRESet"), false, &Scpi_Session::Status_Preset},
        {false, Scpi_Header_Pattern("READ"), true, &Scpi_Session::Read},
        {false, Scpi_Header_Pattern("FETCh"), true, &Scpi_Session::Fetch},
        {false, Scpi_Header_Pattern("FETCh:RECord"), true, &Scpi_Session::Fetch_Record},
        {false, Scpi_Header_Pattern("MEASure[:VOLTage][:AC]"), true, &Scpi_Session::Measure},
        {false, Scpi_Header_Pattern("CALCulate:SCALe:FUNCtion"), false, &Scpi_Session::Scale_Function},
        {false, Scpi_Header_Pattern("CALCulate:SCALe:FUNCtion"), true, &Scpi_Session::Scale_Function},
        {false, Scpi_Header_Pattern("CALCulate:SCALe:STATe"), false, &Scpi_Session::Scale_State},
        {false, Scpi_Header_Pattern("CALCulate:SCALe:STATe"), true, &Scpi_Session::Scale_State},
        {false, Scpi_Header_Pattern("CALCulate:SCALe:DBM:REFerence"), false, &Scpi_Session::Scale_Impedance},
        {false, Scpi_Header_Pattern("CALCulate:SCALe:DBM:REFerence"), true, &Scpi_Session::Scale_Impedance},
        {false, Scpi_Header_Pattern("CALCulate:SCALe:REFerence"), false, &Scpi_Session::Scale_Reference},
        {false, Scpi_Header_Pattern("CALCulate:SCALe:REFerence"), true, &Scpi_Session::Scale_Reference},
        {false, Scpi_Header_Pattern("CALCulate:SCALe:REFerence:AUTO"), false, &Scpi_Session::Scale_Reference_Auto},
        {false, Scpi_Header_Pattern("CALCulate:SCALe:REFerence:AUTO"), true, &Scpi_Session::Scale_Reference_Auto},
    };
    return commands;
}

Scpi_Session::Scpi_Session(Reading_Source& readings, Instrument_Identity identity)
    : readings_(readings),
      identity_(std::move(identity))
{
    const Program_Scaling program = readings_.Scaling();
    scaling_.impedance = program.impedance;
    scaling_.zero_dbm = program.zero_dbm;
}

void Scpi_Session::Report(int code)
{
    errors_.Push(code);
    status_.Set_Event_Status(Scpi_Event_Bit_Of(code));
}

void Scpi_Session::Refresh_Conditions()
{
    status_.operation.Set_Condition(Scpi_Status::Measuring_Bit, readings_.Latest().has_value());
}

int Scpi_Session::Status_Byte()
{
    Refresh_Conditions();
    return status_.Status_Byte(!errors_.Empty());
}

std::optional<std::string> Scpi_Session::Execute(std::string_view line)
{
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    std::vector<std::string> answers;
    path_.clear();
    Refresh_Conditions();
    for (const std::string_view text : Split_Program_Message(line)) {
        Scpi_Unit unit;
        if (const int error = Parse_Scpi_Unit(text, unit); error != 0) {
            Report(error);
            continue;
        }
        Run(unit, answers);
    }
    if (answers.empty()) {
        return std::nullopt;
    }
    return Join(answers);
}

const Scpi_Session::Command* Scpi_Session::Find(const Scpi_Unit& unit, const std::vector<std::string>& mnemonics)
{
    for (const Command& command : Commands()) {
        if (command.common == unit.common && command.query == unit.query && command.header.Matches(mnemonics)) {
            return &command;
        }
    }
    return nullptr;
}

void Scpi_Session::Run(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    // A header without a leading ":" after a ";" starts from the node of the
    // command before it ("CALC:SCAL:FUNC DBM;STAT ON"); one that does not
    // fit there is tried from the root, as instruments commonly allow.
    if (!unit.common && !unit.rooted && !path_.empty()) {
        std::vector<std::string> relative = path_;
        relative.insert(relative.end(), unit.mnemonics.begin(), unit.mnemonics.end());
        if (const Command* command = Find(unit, relative)) {
            path_.assign(relative.begin(), relative.end() - 1);
            (this->*command->handler)(unit, answers);
            return;
        }
    }
    const Command* command = Find(unit, unit.mnemonics);
    if (command == nullptr) {
        Report(Code(Scpi_Error::Undefined_Header));
        return;
    }
    if (!unit.common) {
        path_.assign(unit.mnemonics.begin(), unit.mnemonics.end() - 1);
    }
    (this->*command->handler)(unit, answers);
}

bool Scpi_Session::Takes_No_Parameter(const Scpi_Unit& unit)
{
    if (!unit.parameters.empty()) {
        Report(Code(Scpi_Error::Parameter_Not_Allowed));
        return false;
    }
    return true;
}

const std::string* Scpi_Session::One_Parameter(const Scpi_Unit& unit)
{
    if (unit.parameters.empty()) {
        Report(Code(Scpi_Error::Missing_Parameter));
        return nullptr;
    }
    if (unit.parameters.size() > 1) {
        Report(Code(Scpi_Error::Parameter_Not_Allowed));
        return nullptr;
    }
    return &unit.parameters.front();
}

void Scpi_Session::Identify(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (Takes_No_Parameter(unit)) {
        answers.push_back(Identification_Answer(identity_));
    }
}

void Scpi_Session::Reset(const Scpi_Unit& unit, std::vector<std::string>&)
{
    if (Takes_No_Parameter(unit)) {
        const Program_Scaling program = readings_.Scaling();
        scaling_ = Scpi_Scaling{};
        scaling_.impedance = program.impedance;
        scaling_.zero_dbm = program.zero_dbm;
        read_wait_ = Default_Read_Wait;
    }
}

void Scpi_Session::Clear_Status(const Scpi_Unit& unit, std::vector<std::string>&)
{
    if (Takes_No_Parameter(unit)) {
        errors_.Clear();
        status_.Clear();
    }
}

void Scpi_Session::Event_Enable(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Status_Mask(
        unit, answers, 255, [&] { return status_.Event_Enable(); }, [&](int mask) { status_.Set_Event_Enable(mask); });
}

void Scpi_Session::Event_Status(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (Takes_No_Parameter(unit)) {
        answers.push_back(Format_Integer(status_.Take_Event_Status()));
    }
}

void Scpi_Session::Request_Enable(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Status_Mask(
        unit, answers, 255, [&] { return status_.Request_Enable(); },
        [&](int mask) { status_.Set_Request_Enable(mask); });
}

void Scpi_Session::Status_Byte(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (Takes_No_Parameter(unit)) {
        answers.push_back(Format_Integer(Status_Byte()));
    }
}

void Scpi_Session::Operation_Complete(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    // Every command has finished by the time the next is read.
    if (!Takes_No_Parameter(unit)) {
        return;
    }
    if (unit.query) {
        answers.emplace_back("1");
    } else {
        status_.Set_Event_Status(Scpi_Status::Operation_Complete_Bit);
    }
}

void Scpi_Session::Wait(const Scpi_Unit& unit, std::vector<std::string>&)
{
    Takes_No_Parameter(unit);
}

void Scpi_Session::Self_Test(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (Takes_No_Parameter(unit)) {
        answers.emplace_back("0");
    }
}

void Scpi_Session::Next_Error(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (Takes_No_Parameter(unit)) {
        answers.push_back(Scpi_Error_Answer(errors_.Pop()));
    }
}

void Scpi_Session::Version(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (Takes_No_Parameter(unit)) {
        answers.emplace_back("1999.0");
    }
}

void Scpi_Session::Read_Wait(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    const Scpi_Numeric_Range range{0.0, static_cast<double>(Longest_Read_Wait.count()) / 1000.0,
                                   static_cast<double>(Default_Read_Wait.count()) / 1000.0};
    Numeric_Setting(
        unit, answers, range, {{"S", 1.0}, {"MS", 0.001}},
        [&] { return static_cast<double>(read_wait_.count()) / 1000.0; },
        [&](double seconds) { read_wait_ = std::chrono::milliseconds(std::lround(seconds * 1000.0)); });
}

void Scpi_Session::Status_Event(const Scpi_Unit& unit, std::vector<std::string>& answers, Scpi_Status_Register& status)
{
    if (Takes_No_Parameter(unit))
        answers.push_back(Format_Integer(status.Take_Event()));
}

void Scpi_Session::Status_Condition(const Scpi_Unit& unit, std::vector<std::string>& answers,
                                    Scpi_Status_Register& status)
{
    if (Takes_No_Parameter(unit))
        answers.push_back(Format_Integer(status.Condition()));
}

void Scpi_Session::Operation_Event(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Status_Event(unit, answers, status_.operation);
}

void Scpi_Session::Operation_Condition(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Status_Condition(unit, answers, status_.operation);
}

void Scpi_Session::Operation_Enable(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Scpi_Status_Register& status = status_.operation;
    Status_Mask(
        unit, answers, 65535, [&] { return status.Enable(); }, [&](int mask) { status.Set_Enable(mask); });
}

void Scpi_Session::Operation_Positive(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Scpi_Status_Register& status = status_.operation;
    Status_Mask(
        unit, answers, 65535, [&] { return status.Positive_Transition(); },
        [&](int mask) { status.Set_Positive_Transition(mask); });
}

void Scpi_Session::Operation_Negative(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Scpi_Status_Register& status = status_.operation;
    Status_Mask(
        unit, answers, 65535, [&] { return status.Negative_Transition(); },
        [&](int mask) { status.Set_Negative_Transition(mask); });
}

void Scpi_Session::Questionable_Event(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Status_Event(unit, answers, status_.questionable);
}

void Scpi_Session::Questionable_Condition(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Status_Condition(unit, answers, status_.questionable);
}

void Scpi_Session::Questionable_Enable(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Scpi_Status_Register& status = status_.questionable;
    Status_Mask(
        unit, answers, 65535, [&] { return status.Enable(); }, [&](int mask) { status.Set_Enable(mask); });
}

void Scpi_Session::Questionable_Positive(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Scpi_Status_Register& status = status_.questionable;
    Status_Mask(
        unit, answers, 65535, [&] { return status.Positive_Transition(); },
        [&](int mask) { status.Set_Positive_Transition(mask); });
}

void Scpi_Session::Questionable_Negative(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Scpi_Status_Register& status = status_.questionable;
    Status_Mask(
        unit, answers, 65535, [&] { return status.Negative_Transition(); },
        [&](int mask) { status.Set_Negative_Transition(mask); });
}

void Scpi_Session::Status_Preset(const Scpi_Unit& unit, std::vector<std::string>&)
{
    if (Takes_No_Parameter(unit))
        status_.Preset();
}

void Scpi_Session::Answer_Reading(const std::optional<Published_Reading>& reading, bool in_volts,
                                  std::vector<std::string>& answers)
{
    if (!reading) {
        Report(Code(Scpi_Error::Data_Corrupt_Or_Stale));
        return;
    }
    if (cached_.sequence != reading->sequence || cached_.impedance != scaling_.impedance ||
        !(cached_.zero_dbm == scaling_.zero_dbm)) {
        Readout_Inputs inputs = reading->inputs;
        inputs.impedance = scaling_.impedance;
        inputs.zero_dbm = scaling_.zero_dbm;
        cached_ = Cached_Values{reading->sequence, scaling_.impedance, scaling_.zero_dbm,
                                Values_Of(Compute_Readouts(inputs).captions)};
    }
    const Readout_Texts& values = cached_.values;
    if (in_volts || !scaling_.on) {
        answers.push_back(values.volts);
        return;
    }
    switch (scaling_.function) {
    case Scpi_Scaling::Function::DB:
        answers.push_back(values.dbr);
        break;
    case Scpi_Scaling::Function::DBM:
        answers.push_back(values.dbm);
        break;
    case Scpi_Scaling::Function::DBV:
        answers.push_back(values.dbv);
        break;
    }
}

void Scpi_Session::Read(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (Takes_No_Parameter(unit)) {
        Answer_Reading(readings_.Next(read_wait_), false, answers);
    }
}

void Scpi_Session::Fetch(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (Takes_No_Parameter(unit)) {
        Answer_Reading(readings_.Latest(), false, answers);
    }
}

void Scpi_Session::Measure(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    // The expected value and the resolution a client may give: the meter
    // ranges by itself and its resolution is its own, so any of them is
    // taken and none changes the reading.
    if (unit.parameters.size() > 2) {
        Report(Code(Scpi_Error::Parameter_Not_Allowed));
        return;
    }
    constexpr Scpi_Numeric_Range any{-1e300, 1e300, 0.0};
    for (const std::string& parameter : unit.parameters) {
        if (!Is_Scpi_Choice(parameter, "AUTO") && !Parse_Scpi_Numeric(parameter, any, {{"V", 1.0}, {"MV", 0.001}})) {
            Report(Code(Scpi_Error::Illegal_Parameter_Value));
            return;
        }
    }
    Answer_Reading(readings_.Next(read_wait_), true, answers);
}

void Scpi_Session::Fetch_Record(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (!Takes_No_Parameter(unit)) {
        return;
    }
    const auto reading = readings_.Latest();
    if (!reading) {
        Report(Code(Scpi_Error::Data_Corrupt_Or_Stale));
        return;
    }
    // The program's own scaling, as the transfer port's line has it, and the
    // time the record was read.
    answers.push_back(Build_Output_Record(Compute_Readouts(reading->inputs).captions, reading->inputs.adc_value,
                                          reading->inputs.range_value, reading->taken));
}

void Scpi_Session::Scale_Function(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    static const char* const names[] = {"DB", "DBM", "DBV"};
    Setting(
        unit, answers, [&] { return std::string(names[static_cast<int>(scaling_.function)]); },
        [&](const std::string& parameter) {
            for (int function = 0; function < 3; ++function) {
                if (Is_Scpi_Choice(parameter, names[function])) {
                    scaling_.function = static_cast<Scpi_Scaling::Function>(function);
                    return true;
                }
            }
            return false;
        });
}

void Scpi_Session::Scale_State(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Setting(
        unit, answers, [&] { return std::string(scaling_.on ? "1" : "0"); },
        [&](const std::string& parameter) {
            const auto on = Parse_Scpi_Boolean(parameter);
            scaling_.on = on.value_or(scaling_.on);
            return on.has_value();
        });
}

void Scpi_Session::Scale_Impedance(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    const Scpi_Numeric_Range range{*Parse_Scpi_Number(Impedance_Choices.front()),
                                   *Parse_Scpi_Number(Impedance_Choices.back()),
                                   static_cast<double>(readings_.Scaling().impedance)};
    const auto choice = [](double ohms) -> std::optional<std::int32_t> {
        for (const char* impedance : Impedance_Choices) {
            if (Parse_Scpi_Number(impedance) == ohms)
                return static_cast<std::int32_t>(ohms);
        }
        return std::nullopt;
    };
    Numeric_Setting(
        unit, answers, range, {{"OHM", 1.0}, {"KOHM", 1000.0}}, [&] { return static_cast<double>(scaling_.impedance); },
        [&](double ohms) {
            const auto impedance = choice(ohms);
            scaling_.impedance = impedance.value_or(scaling_.impedance);
            return impedance.has_value();
        });
}

void Scpi_Session::Scale_Reference(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    const Scpi_Numeric_Range range{-Largest_Zero_dBm, Largest_Zero_dBm, readings_.Scaling().zero_dbm};
    Numeric_Setting(
        unit, answers, range, {{"DBM", 1.0}}, [&] { return scaling_.zero_dbm; },
        [&](double zero) { scaling_.zero_dbm = zero; });
}

void Scpi_Session::Scale_Reference_Auto(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    // Only ONCE: the zero is taken at the command, never kept following.
    Setting(
        unit, answers, [] { return std::string("0"); },
        [&](const std::string& parameter) {
            if (!Is_Scpi_Choice(parameter, "ONCE"))
                return false;
            if (const auto reading = readings_.Latest()) {
                scaling_.zero_dbm = Compute_Zero_dBm(Compute_Readouts(reading->inputs).volts, scaling_.impedance);
            } else {
                Report(Code(Scpi_Error::Data_Corrupt_Or_Stale));
            }
            return true;
        });
}

template <typename Current, typename Apply>
void Scpi_Session::Setting(const Scpi_Unit& unit, std::vector<std::string>& answers, Current current, Apply apply)
{
    if (unit.query) {
        if (Takes_No_Parameter(unit))
            answers.push_back(current());
        return;
    }
    const std::string* parameter = One_Parameter(unit);
    if (parameter != nullptr && !apply(*parameter))
        Report(Code(Scpi_Error::Illegal_Parameter_Value));
}

template <typename Current, typename Apply>
void Scpi_Session::Numeric_Setting(const Scpi_Unit& unit, std::vector<std::string>& answers,
                                   const Scpi_Numeric_Range& range, std::initializer_list<Scpi_Suffix> suffixes,
                                   Current current, Apply apply)
{
    if (unit.query) {
        if (unit.parameters.size() > 1) {
            Report(Code(Scpi_Error::Parameter_Not_Allowed));
        } else if (unit.parameters.empty()) {
            answers.push_back(Format_General_Number(current()));
        } else if (const auto value = Parse_Scpi_Range_Choice(unit.parameters.front(), range)) {
            answers.push_back(Format_General_Number(*value));
        } else {
            Report(Code(Scpi_Error::Illegal_Parameter_Value));
        }
        return;
    }
    const std::string* parameter = One_Parameter(unit);
    if (parameter == nullptr)
        return;
    const auto value = Parse_Scpi_Numeric(*parameter, range, suffixes);
    bool taken = value.has_value();
    if (taken) {
        if constexpr (std::is_same_v<decltype(apply(*value)), bool>)
            taken = apply(*value);
        else
            apply(*value);
    }
    if (!taken)
        Report(Code(Scpi_Error::Illegal_Parameter_Value));
}

template <typename Get, typename Set>
void Scpi_Session::Status_Mask(const Scpi_Unit& unit, std::vector<std::string>& answers, int maximum, Get get, Set set)
{
    Setting(
        unit, answers, [&] { return Format_Integer(get()); },
        [&](const std::string& parameter) {
            int mask = 0;
            if (!Set_Register(parameter, maximum, mask))
                return false;
            set(mask);
            return true;
        });
}

bool Scpi_Session::Set_Register(const std::string& parameter, int maximum, int& register_value)
{
    const auto number = Parse_Scpi_Number(parameter);
    if (!number || std::lround(*number) < 0 || std::lround(*number) > maximum)
        return false;
    register_value = static_cast<int>(std::lround(*number));
    return true;
}
