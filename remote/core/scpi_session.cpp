#include "remote/core/scpi_session.h"

#include <cmath>
#include <utility>

#include "app/core/number_text.h"
#include "output/core/output_record.h"
#include "remote/core/scpi_header.h"
#include "remote/core/scpi_parameter.h"

namespace {

constexpr int Operation_Complete_Bit = 1 << 0;
constexpr int Error_Available_Bit = 1 << 2;
constexpr int Event_Summary_Bit = 1 << 5;
constexpr int Request_Service_Bit = 1 << 6;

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

Scpi_Session::Scpi_Session(Reading_Source& readings, const Wall_Clock& clock, Instrument_Identity identity)
    : readings_(readings),
      clock_(clock),
      identity_(std::move(identity))
{
    const Program_Scaling program = readings_.Scaling();
    scaling_.impedance = program.impedance;
    scaling_.zero_dbm = program.zero_dbm;
}

void Scpi_Session::Report(int code)
{
    errors_.Push(code);
    event_status_ |= Scpi_Event_Bit_Of(code);
}

std::optional<std::string> Scpi_Session::Execute(std::string_view line)
{
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    std::vector<std::string> answers;
    path_.clear();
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
    }
}

void Scpi_Session::Clear_Status(const Scpi_Unit& unit, std::vector<std::string>&)
{
    if (Takes_No_Parameter(unit)) {
        errors_.Clear();
        event_status_ = 0;
    }
}

void Scpi_Session::Event_Enable(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Setting(
        unit, answers, [&] { return Format_Integer(event_enable_); },
        [&](const std::string& parameter) { return Set_Register(parameter, event_enable_); });
}

void Scpi_Session::Event_Status(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (Takes_No_Parameter(unit)) {
        answers.push_back(Format_Integer(event_status_));
        event_status_ = 0;
    }
}

void Scpi_Session::Request_Enable(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Setting(
        unit, answers, [&] { return Format_Integer(request_enable_); },
        [&](const std::string& parameter) {
            // The summary bit itself cannot be enabled.
            const bool set = Set_Register(parameter, request_enable_);
            request_enable_ &= ~Request_Service_Bit;
            return set;
        });
}

void Scpi_Session::Status_Byte(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (!Takes_No_Parameter(unit)) {
        return;
    }
    int status = 0;
    if (!errors_.Empty()) {
        status |= Error_Available_Bit;
    }
    if ((event_status_ & event_enable_) != 0) {
        status |= Event_Summary_Bit;
    }
    if ((status & request_enable_) != 0) {
        status |= Request_Service_Bit;
    }
    answers.push_back(Format_Integer(status));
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
        event_status_ |= Operation_Complete_Bit;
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
                                Values_Of(Captions_Of(Compute_Readouts(inputs)))};
    }
    const Readout_Captions& values = cached_.values;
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
        Answer_Reading(readings_.Next(), false, answers);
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
    if (Takes_No_Parameter(unit)) {
        Answer_Reading(readings_.Next(), true, answers);
    }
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
    // The program's own scaling, as the transfer port's line has it.
    answers.push_back(Build_Output_Record(Captions_Of(Compute_Readouts(reading->inputs)), reading->inputs.adc_value,
                                          reading->inputs.range_value, clock_.Now()));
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
    Setting(
        unit, answers, [&] { return Format_Integer(scaling_.impedance); },
        [&](const std::string& parameter) {
            const auto ohms = Parse_Scpi_Number(parameter);
            for (const char* choice : Impedance_Choices) {
                if (ohms && Parse_Scpi_Number(choice) == *ohms) {
                    scaling_.impedance = static_cast<std::int32_t>(*ohms);
                    return true;
                }
            }
            return false;
        });
}

void Scpi_Session::Scale_Reference(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Setting(
        unit, answers, [&] { return Format_General_Number(scaling_.zero_dbm); },
        [&](const std::string& parameter) {
            const auto zero = Parse_Scpi_Number(parameter);
            scaling_.zero_dbm = zero.value_or(scaling_.zero_dbm);
            return zero.has_value();
        });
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

bool Scpi_Session::Set_Register(const std::string& parameter, int& register_value)
{
    const auto number = Parse_Scpi_Number(parameter);
    if (!number || std::lround(*number) < 0 || std::lround(*number) > 255)
        return false;
    register_value = static_cast<int>(std::lround(*number));
    return true;
}
