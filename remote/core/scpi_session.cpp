#include "remote/core/scpi_session.h"

#include <cmath>
#include <limits>
#include <utility>

#include "app/core/number_text.h"
#include "measure/core/level_offset.h"
#include "output/core/output_record.h"
#include "remote/core/scpi_header.h"
#include "remote/core/scpi_parameter.h"

namespace {

constexpr int Operation_Complete_Bit = 1 << 0;
constexpr int Error_Available_Bit = 1 << 2;
constexpr int Questionable_Summary_Bit = 1 << 3;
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

// A figure of the statistics or a limit, in the form the scaling's zero is
// answered in.
std::string Figure_Text(double value)
{
    return Format_General_Number(value);
}

// The first `count` readings, comma-separated.
std::string Join_Readings(const std::deque<std::string>& readings, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count && i < readings.size(); ++i) {
        if (i != 0)
            text += ',';
        text += readings[i];
    }
    return text;
}

bool Is_Function_Header(const std::string& mnemonic)
{
    return mnemonic == "CONF" || mnemonic == "CONFIGURE" || mnemonic == "MEAS" || mnemonic == "MEASURE";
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
        {false, Scpi_Header_Pattern("CALCulate:SCALe:DB:REFerence"), false, &Scpi_Session::Scale_Reference},
        {false, Scpi_Header_Pattern("CALCulate:SCALe:DB:REFerence"), true, &Scpi_Session::Scale_Reference},
        {false, Scpi_Header_Pattern("[SENSe:]AVERage:COUNt"), false, &Scpi_Session::Average_Count},
        {false, Scpi_Header_Pattern("[SENSe:]AVERage:COUNt"), true, &Scpi_Session::Average_Count},
        {false, Scpi_Header_Pattern("[SENSe:]AVERage[:STATe]"), false, &Scpi_Session::Average_State},
        {false, Scpi_Header_Pattern("[SENSe:]AVERage[:STATe]"), true, &Scpi_Session::Average_State},
        {false, Scpi_Header_Pattern("[SENSe:]CORRection:OFFSet[:MAGNitude]"), false, &Scpi_Session::Offset},
        {false, Scpi_Header_Pattern("[SENSe:]CORRection:OFFSet[:MAGNitude]"), true, &Scpi_Session::Offset},
        {false, Scpi_Header_Pattern("[SENSe:]CORRection:OFFSet:STATe"), false, &Scpi_Session::Offset_State},
        {false, Scpi_Header_Pattern("[SENSe:]CORRection:OFFSet:STATe"), true, &Scpi_Session::Offset_State},
        {false, Scpi_Header_Pattern("CALCulate:LIMit:LOWer[:DATA]"), false, &Scpi_Session::Limit_Lower},
        {false, Scpi_Header_Pattern("CALCulate:LIMit:LOWer[:DATA]"), true, &Scpi_Session::Limit_Lower},
        {false, Scpi_Header_Pattern("CALCulate:LIMit:UPPer[:DATA]"), false, &Scpi_Session::Limit_Upper},
        {false, Scpi_Header_Pattern("CALCulate:LIMit:UPPer[:DATA]"), true, &Scpi_Session::Limit_Upper},
        {false, Scpi_Header_Pattern("CALCulate:LIMit:STATe"), false, &Scpi_Session::Limit_State},
        {false, Scpi_Header_Pattern("CALCulate:LIMit:STATe"), true, &Scpi_Session::Limit_State},
        {false, Scpi_Header_Pattern("CALCulate:LIMit:CLEar"), false, &Scpi_Session::Limit_Clear},
        {false, Scpi_Header_Pattern("CALCulate:LIMit:FAIL"), true, &Scpi_Session::Limit_Fail},
        {false, Scpi_Header_Pattern("CALCulate:AVERage[:STATe]"), false, &Scpi_Session::Statistics_State},
        {false, Scpi_Header_Pattern("CALCulate:AVERage[:STATe]"), true, &Scpi_Session::Statistics_State},
        {false, Scpi_Header_Pattern("CALCulate:AVERage:CLEar"), false, &Scpi_Session::Statistics_Clear},
        {false, Scpi_Header_Pattern("CALCulate:AVERage:AVERage"), true, &Scpi_Session::Statistics_Figure},
        {false, Scpi_Header_Pattern("CALCulate:AVERage:MINimum"), true, &Scpi_Session::Statistics_Figure},
        {false, Scpi_Header_Pattern("CALCulate:AVERage:MAXimum"), true, &Scpi_Session::Statistics_Figure},
        {false, Scpi_Header_Pattern("CALCulate:AVERage:SDEViation"), true, &Scpi_Session::Statistics_Figure},
        {false, Scpi_Header_Pattern("CALCulate:AVERage:PTPeak"), true, &Scpi_Session::Statistics_Figure},
        {false, Scpi_Header_Pattern("CALCulate:AVERage:COUNt"), true, &Scpi_Session::Statistics_Figure},
        {false, Scpi_Header_Pattern("INITiate[:IMMediate]"), false, &Scpi_Session::Initiate},
        {false, Scpi_Header_Pattern("ABORt"), false, &Scpi_Session::Abort},
        {true, Scpi_Header_Pattern("TRG"), false, &Scpi_Session::Bus_Trigger},
        {false, Scpi_Header_Pattern("TRIGger[:SEQuence]:SOURce"), false, &Scpi_Session::Trigger_Source},
        {false, Scpi_Header_Pattern("TRIGger[:SEQuence]:SOURce"), true, &Scpi_Session::Trigger_Source},
        {false, Scpi_Header_Pattern("TRIGger[:SEQuence]:COUNt"), false, &Scpi_Session::Trigger_Count},
        {false, Scpi_Header_Pattern("TRIGger[:SEQuence]:COUNt"), true, &Scpi_Session::Trigger_Count},
        {false, Scpi_Header_Pattern("SAMPle:COUNt"), false, &Scpi_Session::Sample_Count},
        {false, Scpi_Header_Pattern("SAMPle:COUNt"), true, &Scpi_Session::Sample_Count},
        {false, Scpi_Header_Pattern("DATA:POINts"), true, &Scpi_Session::Data_Points},
        {false, Scpi_Header_Pattern("DATA:REMove"), true, &Scpi_Session::Data_Remove},
        {false, Scpi_Header_Pattern("R"), true, &Scpi_Session::Read_Block},
        {false, Scpi_Header_Pattern("CONFigure[:VOLTage][:AC]"), false, &Scpi_Session::Configure},
        {false, Scpi_Header_Pattern("CONFigure"), true, &Scpi_Session::Configure},
        {false, Scpi_Header_Pattern("SYSTem:ERRor:COUNt"), true, &Scpi_Session::Error_Count},
        {false, Scpi_Header_Pattern("STATus:QUEStionable[:EVENt]"), true, &Scpi_Session::Questionable_Event},
        {false, Scpi_Header_Pattern("STATus:QUEStionable:CONDition"), true, &Scpi_Session::Questionable_Condition},
        {false, Scpi_Header_Pattern("STATus:QUEStionable:ENABle"), false, &Scpi_Session::Questionable_Enable},
        {false, Scpi_Header_Pattern("STATus:QUEStionable:ENABle"), true, &Scpi_Session::Questionable_Enable},
    };
    return commands;
}

Scpi_Session::Scpi_Session(Reading_Source& readings, const Wall_Clock& clock, std::string version)
    : readings_(readings),
      clock_(clock),
      version_(std::move(version))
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
    Note_Meter_State();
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
        // Another meter's function: a header this one knows the form of,
        // asking for what it cannot measure.
        const bool other_function = !unit.common && unit.mnemonics.size() > 1 && Is_Function_Header(unit.mnemonics[0]);
        Report(Code(other_function ? Scpi_Error::Settings_Conflict : Scpi_Error::Undefined_Header));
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
        answers.push_back("Oscarel,8920A,0," + version_);
    }
}

void Scpi_Session::Reset(const Scpi_Unit& unit, std::vector<std::string>&)
{
    if (Takes_No_Parameter(unit)) {
        const Program_Scaling program = readings_.Scaling();
        scaling_ = Scpi_Scaling{};
        scaling_.impedance = program.impedance;
        scaling_.zero_dbm = program.zero_dbm;
        measure_ = Scpi_Measure_Settings{};
        statistics_.Clear();
        limit_failed_ = false;
        acquisition_ = Triggered_Acquisition{};
        questionable_.Clear(Scpi_Questionable::Limit_Bits);
    }
}

void Scpi_Session::Clear_Status(const Scpi_Unit& unit, std::vector<std::string>&)
{
    if (Takes_No_Parameter(unit)) {
        errors_.Clear();
        event_status_ = 0;
        questionable_.Clear_Event();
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
    Note_Meter_State();
    int status = 0;
    if (!errors_.Empty()) {
        status |= Error_Available_Bit;
    }
    if ((event_status_ & event_enable_) != 0) {
        status |= Event_Summary_Bit;
    }
    if (questionable_.Summary()) {
        status |= Questionable_Summary_Bit;
    }
    if ((status & request_enable_) != 0) {
        status |= Request_Service_Bit;
    }
    answers.push_back(Format_Integer(status));
}

void Scpi_Session::Operation_Complete(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    // Every command but INITiate has finished by the time the next is read;
    // an acquisition that cannot end has said why in the error queue.
    if (!Takes_No_Parameter(unit)) {
        return;
    }
    Finish_Acquisition();
    if (unit.query) {
        answers.emplace_back("1");
    } else {
        event_status_ |= Operation_Complete_Bit;
    }
}

void Scpi_Session::Wait(const Scpi_Unit& unit, std::vector<std::string>&)
{
    if (Takes_No_Parameter(unit))
        Finish_Acquisition();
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
    if (Takes_No_Parameter(unit))
        Take_Readings(unit, answers, false);
}

void Scpi_Session::Measure(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (Takes_No_Parameter(unit))
        Take_Readings(unit, answers, true);
}

void Scpi_Session::Take_Readings(const Scpi_Unit&, std::vector<std::string>& answers, bool in_volts)
{
    const bool plain = Records_Per_Reading() == 1 && !measure_.offset_on && measure_.samples == 1 &&
        measure_.triggers == 1 && !measure_.zero_at_next_reading;
    if (plain) {
        const std::size_t before = answers.size();
        Answer_Reading(readings_.Next(), in_volts, answers);
        if (answers.size() > before)
            Judge(answers.back());
        return;
    }
    if (measure_.bus_trigger) {
        // This connection cannot send the *TRG it would wait for.
        Report(Code(Scpi_Error::Trigger_Deadlock));
        return;
    }
    Triggered_Acquisition acquisition;
    const auto latest = readings_.Latest();
    acquisition.Start(Plan(), latest ? latest->sequence : 0);
    if (!Advance(acquisition, true, in_volts))
        return;
    if (acquisition.Kept().empty()) {
        Report(Code(Scpi_Error::Data_Corrupt_Or_Stale));
        return;
    }
    answers.push_back(Join_Readings(acquisition.Kept(), acquisition.Kept().size()));
}

void Scpi_Session::Fetch(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (!Takes_No_Parameter(unit))
        return;
    if (acquisition_.Now() != Triggered_Acquisition::State::Idle) {
        if (!Finish_Acquisition())
            return;
        if (acquisition_.Kept().empty()) {
            Report(Code(Scpi_Error::Data_Corrupt_Or_Stale));
            return;
        }
        answers.push_back(Join_Readings(acquisition_.Kept(), acquisition_.Kept().size()));
        return;
    }
    const std::int64_t averaged = Records_Per_Reading();
    if (averaged == 1 && !measure_.offset_on) {
        Answer_Reading(readings_.Latest(), false, answers);
        return;
    }
    // The mean of the last records, taken again: no new measurement.
    const auto latest = readings_.Latest();
    const std::uint64_t newest = latest ? latest->sequence : 0;
    const auto n = static_cast<std::uint64_t>(averaged);
    const std::vector<Published_Reading> last =
        newest >= n ? readings_.Since(newest - n, static_cast<std::size_t>(n)) : std::vector<Published_Reading>{};
    if (last.size() != static_cast<std::size_t>(n)) {
        Report(Code(Scpi_Error::Data_Corrupt_Or_Stale));
        return;
    }
    Reading_Average average;
    for (const Published_Reading& reading : last)
        average.Add(Volts_Of(reading.inputs));
    double volts = average.Mean();
    if (measure_.offset_on)
        volts = Offset_Volts(volts, measure_.offset_db);
    const Readouts readouts =
        Readouts_Of_Volts(volts, last.back().inputs.range_value, scaling_.impedance, scaling_.zero_dbm);
    answers.push_back(Text_In_Quantity(Values_Of(Captions_Of(readouts)), false));
}

std::int64_t Scpi_Session::Records_Per_Reading() const
{
    return measure_.averaging ? measure_.average_count : 1;
}

Triggered_Acquisition::Plan Scpi_Session::Plan() const
{
    return Triggered_Acquisition::Plan{measure_.samples, measure_.triggers, measure_.bus_trigger,
                                       Records_Per_Reading()};
}

std::string Scpi_Session::Text_In_Quantity(const Readout_Captions& values, bool in_volts) const
{
    if (in_volts || !scaling_.on)
        return values.volts;
    switch (scaling_.function) {
    case Scpi_Scaling::Function::DB:
        return values.dbr;
    case Scpi_Scaling::Function::DBM:
        return values.dbm;
    case Scpi_Scaling::Function::DBV:
        break;
    }
    return values.dbv;
}

std::string Scpi_Session::Measured(const Level_Sample& sample, bool in_volts)
{
    const double volts = measure_.offset_on ? Offset_Volts(sample.volts, measure_.offset_db) : sample.volts;
    if (measure_.zero_at_next_reading) {
        scaling_.zero_dbm = Compute_Zero_dBm(volts, scaling_.impedance);
        measure_.zero_at_next_reading = false;
    }
    const Readouts readouts = Readouts_Of_Volts(volts, sample.range_value, scaling_.impedance, scaling_.zero_dbm);
    std::string text = Text_In_Quantity(Values_Of(Captions_Of(readouts)), in_volts);
    Judge(text);
    return text;
}

void Scpi_Session::Judge(const std::string& text)
{
    if (!measure_.statistics_on && !measure_.limits_on)
        return;
    const double value = Value_Of_Readout_Text(text);
    if (measure_.statistics_on)
        statistics_.Add(value);
    if (!measure_.limits_on)
        return;
    if (measure_.limits.lower > measure_.limits.upper) {
        // No window to judge by; the reading itself is still answered.
        Report(Code(Scpi_Error::Settings_Conflict));
        return;
    }
    int failed = 0;
    switch (Check_Limits(value, measure_.limits)) {
    case Limit_Result::Low:
        failed = Scpi_Questionable::Lower_Limit_Failed_Bit;
        break;
    case Limit_Result::High:
        failed = Scpi_Questionable::Upper_Limit_Failed_Bit;
        break;
    case Limit_Result::Pass:
        break;
    }
    limit_failed_ = limit_failed_ || failed != 0;
    questionable_.Judge(Scpi_Questionable::Limit_Bits, failed);
}

bool Scpi_Session::Advance(Triggered_Acquisition& acquisition, bool wait, bool in_volts)
{
    bool overflow_reported = false;
    bool loss_reported = false;
    while (acquisition.Now() == Triggered_Acquisition::State::Taking) {
        const std::uint64_t after = acquisition.After();
        const std::vector<Published_Reading> records = readings_.Since(after, acquisition.Records_Wanted());
        if (records.empty()) {
            if (!wait)
                return true;
            if (!readings_.Wait_After(after)) {
                Report(Code(Scpi_Error::Data_Corrupt_Or_Stale));
                return false;
            }
            continue;
        }
        if (records.front().sequence != after + 1 && !loss_reported) {
            // Records came faster than this client took them and were lost.
            Report(Code(Scpi_Error::Input_Buffer_Overrun));
            loss_reported = true;
        }
        for (const Published_Reading& record : records) {
            const auto sample = acquisition.Take(record);
            if (sample && !acquisition.Keep(Measured(*sample, in_volts)) && !overflow_reported) {
                Report(Code(Scpi_Error::Queue_Overflow));
                overflow_reported = true;
            }
        }
    }
    return true;
}

bool Scpi_Session::Finish_Acquisition()
{
    if (!Advance(acquisition_, true, false))
        return false;
    if (acquisition_.Now() == Triggered_Acquisition::State::Waiting_For_Trigger) {
        Report(Code(Scpi_Error::Trigger_Deadlock));
        return false;
    }
    return true;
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
    // ONCE takes the zero at the command; ON from the next reading this
    // client measures, and then falls back to OFF, as the zero is never kept
    // following the level.
    Setting(
        unit, answers, [&] { return std::string(measure_.zero_at_next_reading ? "1" : "0"); },
        [&](const std::string& parameter) {
            if (Is_Scpi_Choice(parameter, "ONCE")) {
                if (const auto reading = readings_.Latest()) {
                    scaling_.zero_dbm = Compute_Zero_dBm(Compute_Readouts(reading->inputs).volts, scaling_.impedance);
                } else {
                    Report(Code(Scpi_Error::Data_Corrupt_Or_Stale));
                }
                return true;
            }
            const auto on = Parse_Scpi_Boolean(parameter);
            measure_.zero_at_next_reading = on.value_or(measure_.zero_at_next_reading);
            return on.has_value();
        });
}

void Scpi_Session::Average_Count(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Number_Setting(unit, answers, Format_Integer(static_cast<std::int32_t>(measure_.average_count)), 1,
                   static_cast<double>(Reading_Average::Most),
                   [&](double count) { measure_.average_count = std::llround(count); });
}

void Scpi_Session::Average_State(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Boolean_Setting(unit, answers, measure_.averaging, [&](bool on) { measure_.averaging = on; });
}

void Scpi_Session::Offset(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    // Giving an offset puts it in force: a script that names its attenuator
    // means it to count.
    Number_Setting(unit, answers, Figure_Text(measure_.offset_db), -Most_Level_Offset_dB, Most_Level_Offset_dB,
                   [&](double db) {
                       measure_.offset_db = db;
                       measure_.offset_on = true;
                   });
}

void Scpi_Session::Offset_State(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Boolean_Setting(unit, answers, measure_.offset_on, [&](bool on) { measure_.offset_on = on; });
}

void Scpi_Session::Limit_Lower(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    const double most = std::numeric_limits<double>::max();
    Number_Setting(unit, answers, Figure_Text(measure_.limits.lower), -most, most,
                   [&](double value) { measure_.limits.lower = value; });
}

void Scpi_Session::Limit_Upper(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    const double most = std::numeric_limits<double>::max();
    Number_Setting(unit, answers, Figure_Text(measure_.limits.upper), -most, most,
                   [&](double value) { measure_.limits.upper = value; });
}

void Scpi_Session::Limit_State(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Boolean_Setting(unit, answers, measure_.limits_on, [&](bool on) {
        if (on && !measure_.limits_on) {
            limit_failed_ = false;
            questionable_.Update(Scpi_Questionable::Limit_Bits, 0);
        }
        measure_.limits_on = on;
    });
}

void Scpi_Session::Limit_Clear(const Scpi_Unit& unit, std::vector<std::string>&)
{
    if (!Takes_No_Parameter(unit))
        return;
    limit_failed_ = false;
    questionable_.Clear(Scpi_Questionable::Limit_Bits);
}

void Scpi_Session::Limit_Fail(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (Takes_No_Parameter(unit))
        answers.emplace_back(limit_failed_ ? "1" : "0");
}

void Scpi_Session::Statistics_State(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Boolean_Setting(unit, answers, measure_.statistics_on, [&](bool on) {
        if (on && !measure_.statistics_on)
            statistics_.Clear();
        measure_.statistics_on = on;
    });
}

void Scpi_Session::Statistics_Clear(const Scpi_Unit& unit, std::vector<std::string>&)
{
    if (Takes_No_Parameter(unit))
        statistics_.Clear();
}

void Scpi_Session::Statistics_Figure(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (!Takes_No_Parameter(unit))
        return;
    const std::string& figure = unit.mnemonics.back();
    if (figure == "COUN" || figure == "COUNT") {
        answers.push_back(std::to_string(statistics_.Count()));
        return;
    }
    if (statistics_.Count() == 0) {
        // Figures of no readings at all.
        Report(Code(Scpi_Error::Data_Corrupt_Or_Stale));
        return;
    }
    double value = statistics_.Mean();
    if (figure == "MIN" || figure == "MINIMUM")
        value = statistics_.Minimum();
    else if (figure == "MAX" || figure == "MAXIMUM")
        value = statistics_.Maximum();
    else if (figure == "SDEV" || figure == "SDEVIATION")
        value = statistics_.Standard_Deviation();
    else if (figure == "PTP" || figure == "PTPEAK")
        value = statistics_.Peak_To_Peak();
    answers.push_back(Figure_Text(value));
}

void Scpi_Session::Initiate(const Scpi_Unit& unit, std::vector<std::string>&)
{
    if (!Takes_No_Parameter(unit))
        return;
    const auto state = acquisition_.Now();
    if (state == Triggered_Acquisition::State::Taking || state == Triggered_Acquisition::State::Waiting_For_Trigger) {
        Report(Code(Scpi_Error::Init_Ignored));
        return;
    }
    const auto latest = readings_.Latest();
    acquisition_.Start(Plan(), latest ? latest->sequence : 0);
}

void Scpi_Session::Abort(const Scpi_Unit& unit, std::vector<std::string>&)
{
    if (Takes_No_Parameter(unit)) {
        Advance(acquisition_, false, false);
        acquisition_.Abort();
    }
}

void Scpi_Session::Note_Meter_State()
{
    int bits = 0;
    if (!readings_.Meter_Present())
        bits |= Scpi_Questionable::Meter_Gone_Bit;
    if (!(readings_.Seconds_Since_Latest() < 3.0))
        bits |= Scpi_Questionable::No_Reading_Bit;
    questionable_.Update(Scpi_Questionable::Meter_Gone_Bit | Scpi_Questionable::No_Reading_Bit, bits);
}

void Scpi_Session::Trigger()
{
    // The readings already on their way belong to the acquisition before.
    Advance(acquisition_, false, false);
    const auto latest = readings_.Latest();
    if (!acquisition_.Trigger(latest ? latest->sequence : 0))
        Report(Code(Scpi_Error::Trigger_Ignored));
}

void Scpi_Session::Bus_Trigger(const Scpi_Unit& unit, std::vector<std::string>&)
{
    if (Takes_No_Parameter(unit))
        Trigger();
}

void Scpi_Session::Trigger_Source(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Setting(
        unit, answers, [&] { return std::string(measure_.bus_trigger ? "BUS" : "IMM"); },
        [&](const std::string& parameter) {
            if (Is_Scpi_Choice(parameter, "BUS"))
                measure_.bus_trigger = true;
            else if (Is_Scpi_Choice(parameter, "IMMediate"))
                measure_.bus_trigger = false;
            else
                return false;
            return true;
        });
}

void Scpi_Session::Trigger_Count(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Number_Setting(unit, answers, std::to_string(measure_.triggers), 1,
                   static_cast<double>(Triggered_Acquisition::Most_Kept),
                   [&](double count) { measure_.triggers = std::llround(count); });
}

void Scpi_Session::Sample_Count(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Number_Setting(unit, answers, std::to_string(measure_.samples), 1,
                   static_cast<double>(Triggered_Acquisition::Most_Kept),
                   [&](double count) { measure_.samples = std::llround(count); });
}

void Scpi_Session::Data_Points(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (!Takes_No_Parameter(unit))
        return;
    Advance(acquisition_, false, false);
    answers.push_back(std::to_string(acquisition_.Kept().size()));
}

void Scpi_Session::Data_Remove(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    const std::string* parameter = One_Parameter(unit);
    if (parameter == nullptr)
        return;
    Advance(acquisition_, false, false);
    double count = 0;
    if (Number_In_Range(*parameter, 1, static_cast<double>(acquisition_.Kept().size()), count))
        Answer_Kept(static_cast<std::size_t>(std::llround(count)), true, false, answers);
}

void Scpi_Session::Read_Block(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    double most = Triggered_Acquisition::Most_Kept;
    if (unit.parameters.size() > 1) {
        Report(Code(Scpi_Error::Parameter_Not_Allowed));
        return;
    }
    if (!unit.parameters.empty() && !Number_In_Range(unit.parameters.front(), 1, most, most))
        return;
    Advance(acquisition_, false, false);
    Answer_Kept(static_cast<std::size_t>(std::llround(most)), true, true, answers);
}

void Scpi_Session::Answer_Kept(std::size_t most, bool remove, bool block, std::vector<std::string>& answers)
{
    auto& kept = acquisition_.Kept();
    const std::size_t count = std::min(most, kept.size());
    const std::string data = Join_Readings(kept, count);
    if (remove)
        kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(count));
    if (!block) {
        answers.push_back(data);
        return;
    }
    // IEEE 488.2 definite length: "#", the number of digits of the length,
    // the length, the bytes.
    const std::string length = std::to_string(data.size());
    answers.push_back("#" + std::to_string(length.size()) + length + data);
}

void Scpi_Session::Configure(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (unit.query) {
        if (Takes_No_Parameter(unit))
            answers.emplace_back("\"VOLT:AC\"");
        return;
    }
    // Range and resolution: the meter chooses its range itself.
    if (unit.parameters.size() > 2)
        Report(Code(Scpi_Error::Parameter_Not_Allowed));
}

void Scpi_Session::Error_Count(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (Takes_No_Parameter(unit))
        answers.push_back(std::to_string(errors_.Size()));
}

void Scpi_Session::Questionable_Event(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (Takes_No_Parameter(unit)) {
        Note_Meter_State();
        answers.push_back(Format_Integer(questionable_.Take_Event()));
    }
}

void Scpi_Session::Questionable_Condition(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (Takes_No_Parameter(unit)) {
        Note_Meter_State();
        answers.push_back(Format_Integer(questionable_.Condition()));
    }
}

void Scpi_Session::Questionable_Enable(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Number_Setting(unit, answers, Format_Integer(questionable_.Enable()), 0, 32767,
                   [&](double bits) { questionable_.Set_Enable(static_cast<int>(std::lround(bits))); });
}

template <typename Apply>
void Scpi_Session::Number_Setting(const Scpi_Unit& unit, std::vector<std::string>& answers, const std::string& current,
                                  double lowest, double highest, Apply apply)
{
    if (unit.query) {
        if (Takes_No_Parameter(unit))
            answers.push_back(current);
        return;
    }
    const std::string* parameter = One_Parameter(unit);
    double value = 0;
    if (parameter != nullptr && Number_In_Range(*parameter, lowest, highest, value))
        apply(value);
}

bool Scpi_Session::Number_In_Range(const std::string& parameter, double lowest, double highest, double& value)
{
    const auto number = Parse_Scpi_Number(parameter);
    if (!number) {
        Report(Code(Scpi_Error::Illegal_Parameter_Value));
        return false;
    }
    if (*number < lowest || *number > highest) {
        Report(Code(Scpi_Error::Data_Out_Of_Range));
        return false;
    }
    value = *number;
    return true;
}

template <typename Apply>
void Scpi_Session::Boolean_Setting(const Scpi_Unit& unit, std::vector<std::string>& answers, bool current, Apply apply)
{
    Setting(
        unit, answers, [&] { return std::string(current ? "1" : "0"); },
        [&](const std::string& parameter) {
            const auto on = Parse_Scpi_Boolean(parameter);
            if (on)
                apply(*on);
            return on.has_value();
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
