/*
 * Runs the SCPI lines of one client and keeps that client's scaling, measurement settings, errors,
 * status and acquisition. Execute splits a line, Run finds each unit in a table of patterns, and
 * the handler appends an answer or reports an error. Settings share templates that tell query from
 * command. READ? and MEASure? wait for new readings, while INITiate only starts a plan whose
 * records are collected when a later command calls Advance. Readings measured in these ways pass
 * Judge for statistics and limits; a FETCh? of records already published does not.
 */
#include "remote/core/scpi_session.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "app/core/number_text.h"
#include "measure/core/level_offset.h"
#include "output/core/data_line.h"
#include "remote/core/scpi_header.h"
#include "remote/core/scpi_parameter.h"

namespace {

// The dBr zero a client may set, either way: far past any signal.
constexpr double Largest_Zero_dBm = 1000.0;

// Limits a client may set, and the counts of an acquisition.
constexpr Scpi_Numeric_Range Any_Limit{-1e300, 1e300, 0.0};
// Shared by the trigger, sample and R? counts: MIN and DEF both give 1, MAX the most an
// acquisition keeps.
constexpr Scpi_Numeric_Range Any_Count{1, static_cast<double>(Triggered_Acquisition::Most_Kept), 1};

// Questionable status bits: the meter gone (its port closed or the meter not
// there), no reading for 3 s, the latest reading below or above the limits.
constexpr int Meter_Gone_Bit = 1 << 9;
constexpr int No_Reading_Bit = 1 << 10;
constexpr int Lower_Limit_Failed_Bit = 1 << 11;
constexpr int Upper_Limit_Failed_Bit = 1 << 12;
// 2048 + 4096 = 6144: both bits are cleared together before a new judgement may set one of them.
constexpr int Limit_Bits = Lower_Limit_Failed_Bit | Upper_Limit_Failed_Bit;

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
    // Stops at whichever ends first, so a count above the number of readings is allowed, and a
    // count of 0 gives an empty text.
    for (std::size_t i = 0; i < count && i < readings.size(); ++i) {
        if (i != 0)
            text += ',';
        text += readings[i];
    }
    return text;
}

bool Is_Function_Header(const std::string& mnemonic)
{
    // Both spellings are listed because mnemonics arrive in upper case but otherwise as the client
    // wrote them.
    return mnemonic == "CONF" || mnemonic == "CONFIGURE" || mnemonic == "MEAS" || mnemonic == "MEASURE";
}

}  // namespace

// One row of the command table. `common` and `query` must equal the unit's own flags, so a setting
// and its query are two rows; where they share a handler, it tells them apart by unit.query.
struct Scpi_Session::Command {
    bool common;
    Scpi_Header_Pattern header;
    bool query;
    Handler handler;
};

const std::vector<Scpi_Session::Command>& Scpi_Session::Commands()
{
    // Built once, on the first call, and shared by all sessions, which works because the handlers
    // are member pointers and hold no session. Find takes the first row that fits, so a new
    // pattern must not be one that an earlier row already matches.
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
    };
    return commands;
}

Scpi_Session::Scpi_Session(Reading_Source& readings, Instrument_Identity identity)
    : readings_(readings),
      identity_(std::move(identity))
{
    // The client starts from the program's impedance and zero as they are at this moment. These
    // are copies: a later change in the program reaches this session only through *RST or a DEF
    // parameter.
    const Program_Scaling program = readings_.Scaling();
    scaling_.impedance = program.impedance;
    scaling_.zero_dbm = program.zero_dbm;
}

void Scpi_Session::Report(int code)
{
    // The queue and the event register are fed together, so -113 is queued and also passes on bit
    // 5. On a full queue the bit is still that of the code that came, not that of the -350 which
    // takes its place in the queue.
    errors_.Push(code);
    status_.Set_Event_Status(Scpi_Event_Bit_Of(code));
}

void Scpi_Session::Refresh_Conditions()
{
    // Conditions are fetched when needed rather than pushed by the source. They are therefore as
    // recent as the last call, made at the start of a line or for a status byte.
    status_.operation.Set_Condition(Scpi_Status::Measuring_Bit, readings_.Latest().has_value());
    status_.questionable.Set_Condition(Meter_Gone_Bit, !readings_.Meter_Present());
    // Written as not-less-than, so an age of exactly Fresh_For already sets the bit, and an age
    // that is not a number would set it too.
    status_.questionable.Set_Condition(No_Reading_Bit,
                                       !(readings_.Seconds_Since_Latest() < static_cast<double>(Fresh_For.count())));
}

int Scpi_Session::Status_Byte()
{
    // A command earlier in the same line may have waited for readings since Execute looked, so the
    // conditions are taken again before they are summed up.
    Refresh_Conditions();
    return status_.Status_Byte(!errors_.Empty());
}

std::optional<std::string> Scpi_Session::Execute(std::string_view line)
{
    // The server cuts lines at the newline alone, so a client ending its lines with CR LF leaves a
    // CR. Parse_Scpi_Unit would refuse that byte with -101.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    std::vector<std::string> answers;
    // The node that relative headers start from lasts for one line; the first unit of a line is
    // always looked up from the root.
    path_.clear();
    Refresh_Conditions();
    for (const std::string_view text : Split_Program_Message(line)) {
        Scpi_Unit unit;
        if (const int error = Parse_Scpi_Unit(text, unit); error != 0) {
            // A malformed unit costs only itself. The units after it still run, and they still
            // start from the node reached before it.
            Report(error);
            continue;
        }
        Run(unit, answers);
    }
    // No value at all, rather than an empty text, tells the server to send nothing. This is the
    // result for a line of commands and also for queries that all failed, whose errors wait in the
    // queue.
    if (answers.empty()) {
        return std::nullopt;
    }
    return Join(answers);
}

const Scpi_Session::Command* Scpi_Session::Find(const Scpi_Unit& unit, const std::vector<std::string>& mnemonics)
{
    for (const Command& command : Commands()) {
        // The flags are compared besides the mnemonics because the parser has removed "*" and "?":
        // ESE without its star must not reach the *ESE handler.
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
        // After "CALC:SCAL:FUNC DBM" the path is CALC, SCAL, so a following "STAT ON" is looked up
        // as CALC, SCAL, STAT.
        std::vector<std::string> relative = path_;
        relative.insert(relative.end(), unit.mnemonics.begin(), unit.mnemonics.end());
        if (const Command* command = Find(unit, relative)) {
            // The last mnemonic is dropped and the rest becomes the new path, in the client's own
            // spelling. After "SYST:ERR?" that is SYST, so "VERS?" is found; after
            // "SYST:ERR:NEXT?" it is SYST, ERR, and "VERS?" fits neither there nor at the root.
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
        // "MEAS:CURR?" earns -221 and "FOO:BAR?" earns -113. The path stays as it was in both
        // cases.
        Report(Code(other_function ? Scpi_Error::Settings_Conflict : Scpi_Error::Undefined_Header));
        return;
    }
    // A common command leaves the path alone, so in "CALC:SCAL:FUNC DBM;*WAI;STAT ON" the last
    // unit still starts from CALC:SCAL.
    if (!unit.common) {
        // A unit that parsed has at least one mnemonic, so there is a last one to leave out.
        path_.assign(unit.mnemonics.begin(), unit.mnemonics.end() - 1);
    }
    (this->*command->handler)(unit, answers);
}

bool Scpi_Session::Takes_No_Parameter(const Scpi_Unit& unit)
{
    // Queues the error itself, so on false a handler only has to return. Handlers call this before
    // they change or take anything, so a refused command has no other effect.
    if (!unit.parameters.empty()) {
        Report(Code(Scpi_Error::Parameter_Not_Allowed));
        return false;
    }
    return true;
}

const std::string* Scpi_Session::One_Parameter(const Scpi_Unit& unit)
{
    // Null means that the error is already queued and the caller must not add another. The pointer
    // otherwise leads into `unit` and is good only as long as the unit is.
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
        // The program's scaling is read again, so a reset client follows what the program shows
        // now and not what it showed when the client connected.
        const Program_Scaling program = readings_.Scaling();
        // Function and state go back to their defaults, and the two values taken from the program
        // are then laid over them. In the other order the defaults would wipe them out.
        scaling_ = Scpi_Scaling{};
        scaling_.impedance = program.impedance;
        scaling_.zero_dbm = program.zero_dbm;
        read_wait_ = Default_Read_Wait;
        measure_ = Scpi_Measure_Settings{};
        // Statistics, the failure flag and the acquisition live outside `measure_`, so each needs
        // its own reset. The error queue is left for *CLS.
        statistics_.Clear();
        limit_failed_ = false;
        acquisition_ = Triggered_Acquisition{};
        // Only the conditions are cleared at this point. Limit_Clear goes further and clears the
        // event bits too.
        status_.questionable.Set_Condition(Limit_Bits, false);
    }
}

void Scpi_Session::Clear_Status(const Scpi_Unit& unit, std::vector<std::string>&)
{
    if (Takes_No_Parameter(unit)) {
        // The settings, the statistics and an acquisition that is under way are left as they are.
        errors_.Clear();
        status_.Clear();
    }
}

void Scpi_Session::Event_Enable(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    // The mask has eight bits: 255 is taken, while 256 or -1 earns -224 and leaves the old mask in
    // force.
    Status_Mask(
        unit, answers, 255, [&] { return status_.Event_Enable(); }, [&](int mask) { status_.Set_Event_Enable(mask); });
}

void Scpi_Session::Event_Status(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    // The parameter check comes before the register is taken, so a malformed query does not use up
    // the events.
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
    // Every command but INITiate has finished by the time the next is read;
    // an acquisition that cannot end has said why in the error queue.
    if (!Takes_No_Parameter(unit)) {
        return;
    }
    // Holds up this client until the acquisition ends or fails. The result is not looked at: *OPC?
    // answers 1 even after a failure, because a client waiting for its answer would otherwise get
    // none.
    Finish_Acquisition();
    if (unit.query) {
        answers.emplace_back("1");
    } else {
        status_.Set_Event_Status(Scpi_Status::Operation_Complete_Bit);
    }
}

void Scpi_Session::Wait(const Scpi_Unit& unit, std::vector<std::string>&)
{
    // Units run one after another on the session, so waiting at this point is enough to keep the
    // following ones back. A failure is queued by Finish_Acquisition.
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
        // The entry leaves the queue as it is answered. On an empty queue Pop gives 0 and the
        // answer is +0,"No error", which ends a client's loop over its errors.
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
    // Spoken in seconds, kept in whole milliseconds: "SYST:TIM 1500 MS" is scaled to 1.5 and
    // stored as 1500. Values beyond the longest wait earn -224.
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
    // The operation and questionable masks go up to 65535, sixteen bits, against eight for *ESE
    // and *SRE.
    Status_Mask(
        unit, answers, 65535, [&] { return status.Enable(); }, [&](int mask) { status.Set_Enable(mask); });
}

void Scpi_Session::Operation_Positive(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Scpi_Status_Register& status = status_.operation;
    // In SCPI the positive filter chooses which condition bits are recorded as events when they go
    // from 0 to 1; the negative filter does so for 1 to 0.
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
    // With nothing to show, only the error is queued and `answers` stays as it was. Take_Readings
    // depends on this to know whether there is a text to judge.
    if (!reading) {
        Report(Code(Scpi_Error::Data_Corrupt_Or_Stale));
        return;
    }
    // The key is the record and the two scaling values that enter the texts. Function and state
    // are not part of it, since the texts of all quantities are stored together and a change of
    // quantity merely picks another one.
    if (cached_.sequence != reading->sequence || cached_.impedance != scaling_.impedance ||
        !(cached_.zero_dbm == scaling_.zero_dbm)) {
        // The record carries the program's scaling, so a copy is changed to this client's before
        // the texts are worked out.
        Readout_Inputs inputs = reading->inputs;
        inputs.impedance = scaling_.impedance;
        inputs.zero_dbm = scaling_.zero_dbm;
        cached_ = Cached_Values{reading->sequence, scaling_.impedance, scaling_.zero_dbm,
                                Values_Of(Compute_Readouts(inputs).captions)};
    }
    const Readout_Texts& values = cached_.values;
    // MEASure? asks for volts whatever the scaling is, and so does a client that has scaling
    // switched off.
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
    // Differs from READ? in its parameters and in answering volts. Averaging, offset and counts
    // set earlier still apply, as both go through Take_Readings.
    if (Takes_Range_And_Resolution(unit))
        Take_Readings(unit, answers, true);
}

bool Scpi_Session::Takes_Range_And_Resolution(const Scpi_Unit& unit)
{
    // The expected value and the resolution a client may give: the meter
    // ranges by itself and its resolution is its own, so any of them is
    // taken and none changes the reading.
    if (unit.parameters.size() > 2) {
        Report(Code(Scpi_Error::Parameter_Not_Allowed));
        return false;
    }
    constexpr Scpi_Numeric_Range any{-1e300, 1e300, 0.0};
    for (const std::string& parameter : unit.parameters) {
        // The values are checked for form and then forgotten: "AUTO" and "10 MV" pass, "5 OHM"
        // earns -224.
        if (!Is_Scpi_Choice(parameter, "AUTO") && !Parse_Scpi_Numeric(parameter, any, {{"V", 1.0}, {"MV", 0.001}})) {
            Report(Code(Scpi_Error::Illegal_Parameter_Value));
            return false;
        }
    }
    return true;
}

void Scpi_Session::Take_Readings(const Scpi_Unit&, std::vector<std::string>& answers, bool in_volts)
{
    // The plain case is one new record shown as it is, and it can use the cached texts. Averaging,
    // an offset, counts above 1 or a pending zero need the acquisition below, because
    // Answer_Reading knows nothing of them.
    const bool plain = Records_Per_Reading() == 1 && !measure_.offset_on && measure_.samples == 1 &&
        measure_.triggers == 1 && !measure_.zero_at_next_reading;
    if (plain) {
        // Answer_Reading returns nothing, so a longer list is the sign of success. The size before
        // is needed because earlier units of the line may have left answers, and the last of those
        // must not be judged again.
        const std::size_t before = answers.size();
        Answer_Reading(readings_.Next(read_wait_), in_volts, answers);
        if (answers.size() > before)
            Judge(answers.back());
        return;
    }
    if (measure_.bus_trigger) {
        // This connection cannot send the *TRG it would wait for.
        Report(Code(Scpi_Error::Trigger_Deadlock));
        return;
    }
    // A separate acquisition on the stack, so READ? leaves alone whatever INITiate has started and
    // the readings it has kept.
    Triggered_Acquisition acquisition;
    const auto latest = readings_.Latest();
    // Counting starts behind the newest record, so only measurements made after the command are
    // used. With no record yet it starts from 0.
    acquisition.Start(Plan(), latest ? latest->sequence : 0);
    // On failure Advance has queued the reason, and the readings taken so far are dropped with the
    // local acquisition.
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
    // An acquisition that is not idle comes first, and FETCh? waits for it to finish. Its readings
    // are copied and not removed, so the same query can be repeated; R? and DATA:REMove? take them
    // out.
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
    // With the newest record at 100 and n = 10, Since(90, 10) asks for records 91 to 100. The
    // comparison comes first because the numbers are unsigned, and 3 - 10 would wrap to a huge
    // value.
    const std::vector<Published_Reading> last =
        newest >= n ? readings_.Since(newest - n, static_cast<std::size_t>(n)) : std::vector<Published_Reading>{};
    // The source may hold fewer records than asked for. A mean over fewer than the count set is
    // refused instead of being passed off as the full one.
    if (last.size() != static_cast<std::size_t>(n)) {
        Report(Code(Scpi_Error::Data_Corrupt_Or_Stale));
        return;
    }
    // The mean is formed before the conversion to the chosen quantity, as averaging decibel
    // figures would give a different result. The offset follows, in the order Measured uses.
    Reading_Average average;
    for (const Published_Reading& reading : last)
        average.Add(Volts_Of(reading.inputs));
    double volts = average.Mean();
    if (measure_.offset_on)
        volts = Offset_Volts(volts, measure_.offset_db);
    // The mean has no range of its own, so the newest record's is used.
    const Readouts readouts =
        Readouts_Of_Volts(volts, last.back().inputs.range_value, scaling_.impedance, scaling_.zero_dbm);
    // Not passed to Judge: the records are shown again rather than measured, and repeated fetches
    // must not count in the statistics or the limits.
    answers.push_back(Text_In_Quantity(Values_Of(readouts.captions), false));
}

std::int64_t Scpi_Session::Records_Per_Reading() const
{
    // The count is kept while averaging is off, so switching it on again restores the earlier
    // number.
    return measure_.averaging ? measure_.average_count : 1;
}

Triggered_Acquisition::Plan Scpi_Session::Plan() const
{
    // A copy of the counts and the trigger source: changing them does not alter an acquisition
    // that has started. Offset and scaling are not in it; Measured reads them from the session as
    // each sample is worked out.
    return Triggered_Acquisition::Plan{measure_.samples, measure_.triggers, measure_.bus_trigger,
                                       Records_Per_Reading()};
}

std::string Scpi_Session::Text_In_Quantity(const Readout_Texts& values, bool in_volts) const
{
    // The same choice as in Answer_Reading, for texts that do not come from the cache.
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
    // The order matters: the offset first, then a pending zero, then the text and last its
    // judgement. The zero therefore refers to the level with the offset in it.
    const double volts = measure_.offset_on ? Offset_Volts(sample.volts, measure_.offset_db) : sample.volts;
    if (measure_.zero_at_next_reading) {
        scaling_.zero_dbm = Compute_Zero_dBm(volts, scaling_.impedance);
        // Cleared at the first sample, so the others of the same acquisition are shown against
        // that zero and do not each set their own.
        measure_.zero_at_next_reading = false;
    }
    const Readouts readouts = Readouts_Of_Volts(volts, sample.range_value, scaling_.impedance, scaling_.zero_dbm);
    std::string text = Text_In_Quantity(Values_Of(readouts.captions), in_volts);
    // Judged in the form the client gets, so with the dBm scaling on the limits are compared with
    // dBm figures.
    Judge(text);
    return text;
}

void Scpi_Session::Judge(const std::string& text)
{
    // With both off the text need not be turned back into a number.
    if (!measure_.statistics_on && !measure_.limits_on)
        return;
    const double value = Value_Of_Readout_Text(text);
    // Added before the limits are looked at, so a reading still counts in the statistics when the
    // window below turns out to be unusable.
    if (measure_.statistics_on)
        statistics_.Add(value);
    if (!measure_.limits_on)
        return;
    // A lower limit of 5 with an upper one of 1 queues -221 for each reading judged and leaves the
    // limit bits as they were.
    if (measure_.limits.lower > measure_.limits.upper) {
        // No window to judge by; the reading itself is still answered.
        Report(Code(Scpi_Error::Settings_Conflict));
        return;
    }
    int failed = 0;
    switch (Check_Limits(value, measure_.limits)) {
    case Limit_Result::Low:
        failed = Lower_Limit_Failed_Bit;
        break;
    case Limit_Result::High:
        failed = Upper_Limit_Failed_Bit;
        break;
    case Limit_Result::Pass:
        break;
    }
    // Stays set through later passes until CALCulate:LIMit:CLEar, *RST or switching the limits on
    // from off.
    limit_failed_ = limit_failed_ || failed != 0;
    // Each failing reading latches its bit again, even when the one before
    // failed too: a script reading the event register after each step sees
    // each failure.
    status_.questionable.Set_Condition(Limit_Bits, false);
    // On a pass `failed` is 0 and no bit is set, so the condition tells of the latest reading
    // alone.
    status_.questionable.Set_Condition(failed, true);
}

bool Scpi_Session::Advance(Triggered_Acquisition& acquisition, bool wait, bool in_volts)
{
    // Each complaint is made at most once per call, as a long acquisition would otherwise fill the
    // 20 places of the error queue with the same code.
    bool overflow_reported = false;
    bool loss_reported = false;
    // In other states than Taking there is nothing to do and the result is true, so callers need
    // not look at the state first.
    while (acquisition.Now() == Triggered_Acquisition::State::Taking) {
        const std::uint64_t after = acquisition.After();
        const std::vector<Published_Reading> records = readings_.Since(after, acquisition.Records_Wanted());
        if (records.empty()) {
            // True means that nothing failed, not that the acquisition is complete. Callers that
            // do not wait take what has arrived and leave the rest for a later call.
            if (!wait)
                return true;
            // The wait applies to each pause between records, not to the whole acquisition. After
            // a timeout the acquisition is not aborted, so a later command can go on from the same
            // place.
            if (!readings_.Wait_After(after, read_wait_)) {
                Report(Code(Scpi_Error::Data_Corrupt_Or_Stale));
                return false;
            }
            continue;
        }
        // Sequence numbers run on by one. When record 41 is due and 43 comes first, 41 and 42 are
        // gone and -363 is queued; the acquisition goes on with what there is.
        if (records.front().sequence != after + 1 && !loss_reported) {
            // Records came faster than this client took them and were lost.
            Report(Code(Scpi_Error::Input_Buffer_Overrun));
            loss_reported = true;
        }
        for (const Published_Reading& record : records) {
            const auto sample = acquisition.Take(record);
            // Keep stands before the flag so that it is still called for each sample after an
            // overflow was reported. Its argument is worked out first, so a reading there is no
            // room for has still been judged.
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
    // Readings of an INITiate acquisition are kept in the client's scaling, never forced to volts
    // as for MEASure?.
    if (!Advance(acquisition_, true, false))
        return false;
    // The *TRG could only come from this connection, which is busy with the present command, so
    // waiting would never end.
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
    // Takes the newest record as published; this client's averaging, offset and scaling do not
    // enter.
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
    // The position in this list is converted to and from the enumerator's value, so the order must
    // stay that of Scpi_Scaling::Function.
    static const char* const names[] = {"DB", "DBM", "DBV"};
    Setting(
        unit, answers, [&] { return std::string(names[static_cast<int>(scaling_.function)]); },
        [&](const std::string& parameter) {
            for (int function = 0; function < 3; ++function) {
                // Whole words are compared, so DB does not catch DBM although it is tried first.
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
            // A text that is no boolean leaves the state as it was, and the false returned makes
            // Setting queue -224.
            scaling_.on = on.value_or(scaling_.on);
            return on.has_value();
        });
}

void Scpi_Session::Scale_Impedance(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    // The bounds are the first and last entries of the list, which must be plain numbers for the
    // dereference to hold. DEF is the program's impedance at the time of the command.
    const Scpi_Numeric_Range range{*Parse_Scpi_Number(Impedance_Choices.front()),
                                   *Parse_Scpi_Number(Impedance_Choices.back()),
                                   static_cast<double>(readings_.Scaling().impedance)};
    const auto choice = [](double ohms) -> std::optional<std::int32_t> {
        for (const char* impedance : Impedance_Choices) {
            // Being within the range is not enough: the value must equal a listed impedance.
            // Suffixes have been applied by then, so "1 KOHM" is looked up as 1000.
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
    // DEF gives the program's present zero, not the one this client started with.
    const Scpi_Numeric_Range range{-Largest_Zero_dBm, Largest_Zero_dBm, readings_.Scaling().zero_dbm};
    Numeric_Setting(
        unit, answers, range, {{"DBM", 1.0}}, [&] { return scaling_.zero_dbm; },
        [&](double zero) { scaling_.zero_dbm = zero; });
}

void Scpi_Session::Scale_Reference_Auto(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    // ONCE takes the zero at the command; ON from the next reading this
    // client measures, and then falls back to OFF, as the zero is never kept
    // following the level.
    Setting(
        unit, answers, [&] { return std::string(measure_.zero_at_next_reading ? "1" : "0"); },
        [&](const std::string& parameter) {
            // Tested before the boolean forms, which do not know ONCE and would refuse it.
            if (Is_Scpi_Choice(parameter, "ONCE")) {
                if (const auto reading = readings_.Latest()) {
                    scaling_.zero_dbm = Compute_Zero_dBm(Compute_Readouts(reading->inputs).volts, scaling_.impedance);
                } else {
                    Report(Code(Scpi_Error::Data_Corrupt_Or_Stale));
                }
                // Also true when there was no reading, because the parameter itself was right;
                // false would make Setting queue -224 on top of the -230.
                return true;
            }
            const auto on = Parse_Scpi_Boolean(parameter);
            measure_.zero_at_next_reading = on.value_or(measure_.zero_at_next_reading);
            return on.has_value();
        });
}

void Scpi_Session::Average_Count(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    // Sets the number only and does not switch averaging on. A fraction is rounded, so 10.4 gives
    // 10.
    Ranged_Setting(
        unit, answers, {1, static_cast<double>(Reading_Average::Most), 1},
        [&] { return static_cast<double>(measure_.average_count); },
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
    Ranged_Setting(
        unit, answers, {-Most_Level_Offset_dB, Most_Level_Offset_dB, 0}, [&] { return measure_.offset_db; },
        [&](double db) {
            measure_.offset_db = db;
            // Set even for an offset of 0, and readings then take the acquisition path in
            // Take_Readings instead of the direct one.
            measure_.offset_on = true;
        });
}

void Scpi_Session::Offset_State(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    // Switching off keeps the offset's value, so a later ON brings the same one back.
    Boolean_Setting(unit, answers, measure_.offset_on, [&](bool on) { measure_.offset_on = on; });
}

void Scpi_Session::Limit_Lower(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    // Not compared with the upper limit at this point, so that a client may move the window in
    // either order; Judge looks at the pair when a reading comes.
    Ranged_Setting(
        unit, answers, Any_Limit, [&] { return measure_.limits.lower; },
        [&](double value) { measure_.limits.lower = value; });
}

void Scpi_Session::Limit_Upper(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Ranged_Setting(
        unit, answers, Any_Limit, [&] { return measure_.limits.upper; },
        [&](double value) { measure_.limits.upper = value; });
}

void Scpi_Session::Limit_State(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Boolean_Setting(unit, answers, measure_.limits_on, [&](bool on) {
        // Only the change from off to on starts afresh. Sending ON again while the limits are on
        // does not wipe out a failure already noted.
        if (on && !measure_.limits_on) {
            limit_failed_ = false;
            status_.questionable.Set_Condition(Limit_Bits, false);
        }
        measure_.limits_on = on;
    });
}

void Scpi_Session::Limit_Clear(const Scpi_Unit& unit, std::vector<std::string>&)
{
    if (!Takes_No_Parameter(unit))
        return;
    limit_failed_ = false;
    status_.questionable.Set_Condition(Limit_Bits, false);
    // The event bits too: a failure cleared is no longer to be reported.
    status_.questionable.Clear_Event(Limit_Bits);
}

void Scpi_Session::Limit_Fail(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (Takes_No_Parameter(unit))
        answers.emplace_back(limit_failed_ ? "1" : "0");
}

void Scpi_Session::Statistics_State(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Boolean_Setting(unit, answers, measure_.statistics_on, [&](bool on) {
        // As with the limits, a repeated ON keeps the readings gathered so far. After OFF the
        // figures can still be queried.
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
    // One handler serves six queries and tells them apart by the last mnemonic the client wrote.
    // This also works for a relative header: in "CALC:AVER:MIN?;MAX?" the second unit has only
    // MAX.
    const std::string& figure = unit.mnemonics.back();
    // Answered before the check for an empty set, because 0 is a proper count while a mean of no
    // readings is not.
    if (figure == "COUN" || figure == "COUNT") {
        answers.push_back(std::to_string(statistics_.Count()));
        return;
    }
    if (statistics_.Count() == 0) {
        // Figures of no readings at all.
        Report(Code(Scpi_Error::Data_Corrupt_Or_Stale));
        return;
    }
    // The mean is the value for AVERage; the other names replace it below.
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
    // The running acquisition goes on untouched, so its readings are not lost to a second
    // INITiate.
    if (state == Triggered_Acquisition::State::Taking || state == Triggered_Acquisition::State::Waiting_For_Trigger) {
        Report(Code(Scpi_Error::Init_Ignored));
        return;
    }
    const auto latest = readings_.Latest();
    // Nothing is collected yet. The start behind the newest record is noted, and later commands
    // fetch what has been published since.
    acquisition_.Start(Plan(), latest ? latest->sequence : 0);
}

void Scpi_Session::Abort(const Scpi_Unit& unit, std::vector<std::string>&)
{
    if (Takes_No_Parameter(unit)) {
        // Records that have already arrived are taken in before the stop, as they were measured
        // before the client's ABORt was carried out.
        Advance(acquisition_, false, false);
        acquisition_.Abort();
    }
}

void Scpi_Session::Trigger()
{
    // The readings already on their way belong to the acquisition before.
    Advance(acquisition_, false, false);
    // Looked up after the earlier records were taken in, so the triggered readings begin with the
    // first record measured after the trigger.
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
    // Affects the next INITiate or READ?, as an acquisition under way has its own copy of the
    // plan.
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
    Ranged_Setting(
        unit, answers, Any_Count, [&] { return static_cast<double>(measure_.triggers); },
        [&](double count) { measure_.triggers = std::llround(count); });
}

void Scpi_Session::Sample_Count(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    Ranged_Setting(
        unit, answers, Any_Count, [&] { return static_cast<double>(measure_.samples); },
        [&](double count) { measure_.samples = std::llround(count); });
}

void Scpi_Session::Data_Points(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (!Takes_No_Parameter(unit))
        return;
    // Records are collected only when a command asks, so without this step the count would be that
    // of the last command.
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
    const double kept = static_cast<double>(acquisition_.Kept().size());
    // The upper bound is the number kept: with 5 readings, asking for 6 earns -222. With none kept
    // the range is 1 to 0, and any number, MIN and MAX included, is refused.
    if (Number_In_Range(*parameter, {1, kept, kept}, count))
        Answer_Kept(static_cast<std::size_t>(std::llround(count)), true, false, answers);
}

void Scpi_Session::Read_Block(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    // Without a parameter all kept readings are asked for. The number is an upper bound only: "R?
    // 100" with 5 kept answers 5, where DATA:REMove? would refuse.
    double most = Triggered_Acquisition::Most_Kept;
    if (unit.parameters.size() > 1) {
        Report(Code(Scpi_Error::Parameter_Not_Allowed));
        return;
    }
    if (!unit.parameters.empty() && !Number_In_Range(unit.parameters.front(), Any_Count, most))
        return;
    Advance(acquisition_, false, false);
    Answer_Kept(static_cast<std::size_t>(std::llround(most)), true, true, answers);
}

void Scpi_Session::Answer_Kept(std::size_t most, bool remove, bool block, std::vector<std::string>& answers)
{
    auto& kept = acquisition_.Kept();
    // The clamp is also what keeps the erase below within the container.
    const std::size_t count = std::min(most, kept.size());
    // The text must be built before the readings are erased.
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
    // For "1.5,2.5", 7 bytes long, the answer is "#171.5,2.5": one digit of length, then 7, then
    // the data. With no readings it is "#10".
    answers.push_back("#" + std::to_string(length.size()) + length + data);
}

void Scpi_Session::Configure(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (unit.query) {
        if (Takes_No_Parameter(unit))
            answers.emplace_back("\"VOLT:AC\"");
        return;
    }
    // Checks the parameters and queues an error for a bad one, but changes no setting, as there is
    // a single function to configure.
    Takes_Range_And_Resolution(unit);
}

void Scpi_Session::Error_Count(const Scpi_Unit& unit, std::vector<std::string>& answers)
{
    if (Takes_No_Parameter(unit))
        answers.push_back(std::to_string(errors_.Size()));
}

// For settings without suffixes that tell a number out of range, -222, from a text that is no
// number, -224. Numeric_Setting answers both with -224.
template <typename Current, typename Apply>
void Scpi_Session::Ranged_Setting(const Scpi_Unit& unit, std::vector<std::string>& answers,
                                  const Scpi_Numeric_Range& range, Current current, Apply apply)
{
    if (unit.query) {
        // Only the query half is borrowed. The last argument is there to complete the call and is
        // not run for a query.
        Numeric_Setting(unit, answers, range, {}, current, [](double) { return false; });
        return;
    }
    const std::string* parameter = One_Parameter(unit);
    double value = 0;
    if (parameter != nullptr && Number_In_Range(*parameter, range, value))
        apply(value);
}

bool Scpi_Session::Number_In_Range(const std::string& parameter, const Scpi_Numeric_Range& range, double& value)
{
    constexpr Scpi_Numeric_Range any{-1e300, 1e300, 0.0};
    // MIN, MAX and DEF are resolved against the real range first; left to the wide one below, MAX
    // would come out as 1e300.
    auto number = Parse_Scpi_Range_Choice(parameter, range);
    if (!number)
        number = Parse_Scpi_Numeric(parameter, any, {});
    if (!number) {
        Report(Code(Scpi_Error::Illegal_Parameter_Value));
        return false;
    }
    if (*number < range.minimum || *number > range.maximum) {
        Report(Code(Scpi_Error::Data_Out_Of_Range));
        return false;
    }
    value = *number;
    return true;
}

template <typename Apply>
void Scpi_Session::Boolean_Setting(const Scpi_Unit& unit, std::vector<std::string>& answers, bool current, Apply apply)
{
    // `current` is a copy made at the call, which is enough because a query is answered before
    // this returns.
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
    // The common frame of settings: a query takes no parameter and answers `current`, a command
    // takes exactly one and hands it to `apply`. False from `apply` means a parameter it could not
    // use and is turned into -224, so `apply` must not return false after queueing an error of its
    // own.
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
    // A query may carry MIN, MAX or DEF and then answers that bound instead of the present value:
    // "SYST:TIM? MAX" gives the longest wait in seconds. The setting is not changed by it.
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
        // `apply` may return nothing or a bool. The choice is made when compiling, since a void
        // result could not be assigned; a bool of false refuses a number that is in range but not
        // allowed, as for the impedances.
        if constexpr (std::is_same_v<decltype(apply(*value)), bool>)
            taken = apply(*value);
        else
            apply(*value);
    }
    if (!taken)
        Report(Code(Scpi_Error::Illegal_Parameter_Value));
}

// Joins a register's getter and setter to Setting. The setter runs only with a mask that has been
// checked, so after a bad parameter the register keeps its value.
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
    // Rounding comes before the comparison, halves going away from zero: -0.4 is taken as 0, while
    // 255.5 becomes 256 and is too much for an eight-bit mask. MIN and MAX are not known to this
    // reader.
    if (!number || std::lround(*number) < 0 || std::lround(*number) > maximum)
        return false;
    register_value = static_cast<int>(std::lround(*number));
    return true;
}
