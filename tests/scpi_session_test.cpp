/*
 * Drives a Scpi_Session with command lines and checks three things: the answers, the error queue
 * and the status registers. Fake_Readings stands in for the meter and hands out readings when the
 * session asks for them, so a test decides what has arrived before each command. The fixture
 * builds the session on first use, and settings, errors and latched status bits then carry over
 * from one line to the next until a command or a new session clears them. The order of the
 * exchanges is therefore part of most tests. Errors() empties the queue, so a check covers what
 * was queued since the last one.
 */
#include "remote/core/scpi_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// Readings as a test lays them out: a latest one, the one a wait for the
// next reading would see, and those that come one by one as a client waits
// (when they run out, the meter has gone quiet).
class Fake_Readings final : public Reading_Source {
public:
    std::optional<Published_Reading> latest;
    std::optional<Published_Reading> next;
    std::deque<Published_Reading> coming;
    Program_Scaling scaling;
    std::vector<std::chrono::milliseconds> waits;  // of each Next

    std::optional<Published_Reading> Latest() override { return latest; }
    // Takes from coming first, then from next. Unlike Wait_After, it publishes next again on each
    // call, so one reading laid out there serves any number of queries.
    std::optional<Published_Reading> Next(std::chrono::milliseconds wait) override
    {
        waits.push_back(wait);
        if (!coming.empty()) {
            Publish_Coming();
            return latest;
        }
        if (next) {
            Publish(*next);
        }
        // Publish has renumbered the reading and stored it in latest, so that copy is returned. An
        // empty next stands for a wait that timed out.
        return next ? latest : next;
    }
    Program_Scaling Scaling() override { return scaling; }
    bool present = true;
    double age = 0.0;
    bool Meter_Present() override { return present; }
    double Seconds_Since_Latest() override { return age; }
    // Looks only at what went through Publish. A reading that a test assigns straight to latest is
    // not in this history.
    std::vector<Published_Reading> Since(std::uint64_t sequence, std::size_t most) override
    {
        // Published readings are numbered from 1 without a gap.
        std::vector<Published_Reading> since;
        // Number n sits at index n - 1, so the first reading after n is at index n. With five
        // published, Since(2, 2) gives indices 2 and 3, which are numbers 3 and 4.
        for (auto i = static_cast<std::size_t>(sequence); i < published_.size() && since.size() < most; ++i)
            since.push_back(published_[i]);
        return since;
    }
    // Publishes at most one reading per call, and none if latest is already newer than the number
    // asked about. The caller must ask again for each further record.
    bool Wait_After(std::uint64_t sequence, std::chrono::milliseconds wait) override
    {
        // Logged before the early returns, so a call that had nothing to wait for still leaves an
        // entry.
        waits.push_back(wait);
        if (latest && latest->sequence > sequence)
            return true;
        if (!coming.empty()) {
            Publish_Coming();
            return true;
        }
        // Publish gives next the number of the reading just published. Equal numbers thus mean
        // that next has been used up, and the answer is false until a test assigns a new one.
        if (next && (!latest || next->sequence != latest->sequence)) {
            Publish(*next);
            return true;
        }
        return false;
    }
    // Readings the meter sent before the client asked. Numbered on from
    // the latest, as the publisher numbers them.
    void Publish(Published_Reading reading)
    {
        // Replaces whatever number Reading() gave, so records laid out in advance still come out
        // consecutive.
        reading.sequence = latest ? latest->sequence + 1 : 1;
        published_.push_back(reading);
        latest = reading;
        // Keeps next level with latest. Without this, Wait_After would offer the same reading
        // again and an average could never run short of records.
        if (next)
            next->sequence = reading.sequence;
    }

private:
    // Needs a non-empty coming; both callers check that first, since front() on an empty deque is
    // undefined.
    void Publish_Coming()
    {
        Publish(coming.front());
        coming.pop_front();
    }
    // The history behind Since, appended to by Publish alone. Assigning a fresh Fake_Readings
    // empties it along with everything else.
    std::vector<Published_Reading> published_;
};

Published_Reading Reading(std::int32_t adc, std::int32_t range)
{
    // Counts across all tests in the run, so two readings made here never share a number. Tests
    // should not expect particular values from it.
    static std::uint64_t published = 0;
    Published_Reading reading;
    reading.sequence = ++published;
    reading.inputs.adc_value = adc;
    reading.inputs.range_value = range;
    // A fixed time, so that the record test can expect 14-12-25 09:05:07 literally.
    reading.taken = Local_Time{2025, 12, 14, 9, 5, 7, 0, 0};
    return reading;
}

// One command line and its expected answer. An empty optional means that the session answers
// nothing at all, as it does for a plain setting or a failed query.
struct Exchange {
    // Not owned. A c_str() of a temporary is fine inside an Expect_Exchanges call, because the
    // temporary lives until that whole call has ended.
    const char* line;
    std::optional<std::string> answer;
};

class Scpi_Session_Test : public ::testing::Test {
protected:
    // The session keeps using this object, so tests change it in place, even when they assign a
    // fresh Fake_Readings. It is declared before session and so outlives it.
    Fake_Readings readings;
    std::optional<Scpi_Session> session;

    // Building the session late lets a test lay out readings and scaling first. After
    // session.reset() the next call makes a new one with its starting settings.
    Scpi_Session& Session()
    {
        if (!session) {
            session.emplace(readings, Program_Identity("1.2.3", "Bench", ""));
        }
        return *session;
    }

    // Runs the lines in order on one session. A mismatch is reported with its line and the rest
    // still run, so one early failure can bring on later ones.
    void Expect_Exchanges(const std::vector<Exchange>& exchanges)
    {
        for (const Exchange& exchange : exchanges) {
            EXPECT_EQ(Session().Execute(exchange.line), exchange.answer) << "after \"" << exchange.line << '"';
        }
    }

    // Every entry of the error queue, oldest first, emptying it.
    std::vector<std::string> Errors()
    {
        std::vector<std::string> errors;
        for (;;) {
            const std::string error = Session().Execute("SYST:ERR?").value_or("(none)");
            // This entry marks the end and is not returned, so an empty vector means that nothing
            // was queued.
            if (error == "+0,\"No error\"") {
                return errors;
            }
            errors.push_back(error);
        }
    }
};

TEST_F(Scpi_Session_Test, CommonCommandsAndStatusRegisters)
{
    // 255 reads back as 191 because bit 6 (64) of the service request mask cannot be set. After
    // BOGUS the status byte is 4 (error queued) + 32 (event summary) + 64 (request for service) =
    // 100. *ESR? clears what it reads, which is why the completion bit from *OPC is gone on the
    // second query.
    Expect_Exchanges({
        {"*IDN?", "Oscarel,8920A,0,1.2.3"},
        {"*idn?\r", "Oscarel,8920A,0,1.2.3"},
        {"*TST?", "0"},
        {"*OPC?", "1"},
        {"*RST", std::nullopt},
        {"*WAI", std::nullopt},
        {"*ESE 48", std::nullopt},
        {"*ESE?", "48"},
        {"*SRE 255", std::nullopt},
        {"*SRE?", "191"},
        {"*STB?", "0"},
        {"*OPC;*ESR?", "1"},
        {"*ESR?", "0"},
        {"BOGUS", std::nullopt},
        // Error available, event summary (command error, enabled), and the
        // request for service they make.
        {"*STB?", "100"},
        {"*ESR?", "32"},
        {"*CLS", std::nullopt},
        {"*STB?", "0"},
        {"SYST:ERR?", "+0,\"No error\""},
        {"SYSTem:VERSion?", "1999.0"},
        {"*IDN?;*TST?;*OPC?", "Oscarel,8920A,0,1.2.3;0;1"},
    });
}

TEST_F(Scpi_Session_Test, StatusSubsystemLatchesTheMeasuringConditionIntoTheStatusByte)
{
    // Bit 4 (16) is the measuring condition. The filters start with every rise passing (32767) and
    // no fall (0), and *SRE 128 lets the operation summary in bit 7 request service.
    Expect_Exchanges({
        {"STAT:OPER:COND?;:STAT:QUES:COND?", "0;0"},
        {"STAT:OPER:ENAB 16;ENAB?;:STAT:OPER:PTR?;NTR?", "16;32767;0"},
        {"*SRE 128", std::nullopt},
        {"*STB?", "0"},
    });
    // Readings come: the condition rises, latches, and sums up into bit 7.
    readings.latest = Reading(19753, 3);
    // 192 is the summary bit 128 plus the service request 64. STAT:OPER? clears the event register
    // as it answers, so the summary falls although the condition still holds.
    Expect_Exchanges({
        {"STAT:OPER:COND?", "16"},
        {"*STB?", "192"},
        {"STAT:OPER?", "16"},
        {"STAT:OPER:EVEN?", "0"},
        {"*STB?", "0"},
    });
    // They stop: a fall latches only through the negative filter.
    readings.latest.reset();
    Expect_Exchanges({{"STAT:OPER:COND?;:STAT:OPER?", "0;0"}, {"STAT:OPER:NTR 16;PTR 0", std::nullopt}});
    readings.latest = Reading(19753, 3);
    // The filters are now swapped, so this rise latches nothing. The query also lets the session
    // see the rise: the fake tells it of no change, so a command has to run between two changes
    // for both edges to be noticed.
    Expect_Exchanges({{"STAT:OPER?", "0"}});
    readings.latest.reset();
    // The fall now latches. *CLS leaves the enable masks alone, while STAT:PRES resets masks and
    // filters. Bit 15 of a mask is dropped, so 65535 reads back as 32767.
    Expect_Exchanges({
        {"STAT:OPER?", "16"},
        {"STAT:QUES:ENAB 1;*CLS;:STAT:QUES:ENAB?", "1"},
        {"STAT:PRES;:STAT:OPER:ENAB?;PTR?;NTR?;:STAT:QUES:ENAB?", "0;32767;0;0"},
        {"STAT:QUES:ENAB 65535;ENAB?", "32767"},
    });
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    // 65536 no longer fits 16 bits and is refused, unlike 65535 above. The other two commands take
    // no parameter.
    Session().Execute("STAT:OPER:ENAB 65536;:STAT:PRES 1;:STAT:QUES:COND? 1");
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{"-224,\"Illegal parameter value\"", "-108,\"Parameter not allowed\"",
                                        "-108,\"Parameter not allowed\""}));
}

TEST_F(Scpi_Session_Test, NumericParametersTakeUnitsAndMinMaxDefault)
{
    // Values other than the usual ones, so that DEF is seen to return the program's scaling and
    // not a constant.
    readings.scaling = Program_Scaling{75, -5.5};
    readings.next = Reading(32767, 4);
    // Units scale the number: 1.2kohm is 1200 and 250 ms is 0.25. MIN, MAX and DEF work both as
    // values to set and as arguments of a query.
    Expect_Exchanges({
        {"CALC:SCAL:DBM:REF 600 OHM;REF?", "600"},
        {"CALC:SCAL:DBM:REF 1.2kohm;REF?", "1200"},
        {"CALC:SCAL:DBM:REF 50OHM;REF?", "50"},
        {"CALC:SCAL:DBM:REF MAX;REF?;REF? MIN;REF? DEF", "10000;50;75"},
        {"CALC:SCAL:DBM:REF DEF;REF?", "75"},
        {"CALC:SCAL:REF -10 DBM;REF?", "-10"},
        {"CALC:SCAL:REF DEF;REF?", "-5.5"},
        {"SYST:TIM?;TIM? MIN;TIM? MAX", "1.5;0;60"},
        {"SYST:TIM 250 ms;TIM?", "0.25"},
        {"SYST:TIM 2 S;TIM?", "2"},
        {"MEAS:VOLT:AC? DEF,DEF", "2.0480"},
        {"MEAS:VOLT:AC? 10 V,MIN", "2.0480"},
        {"MEAS:VOLT:AC? AUTO", "2.0480"},
        {"*RST;:SYST:TIM?", "1.5"},
    });
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    // One error per line, in this order: a wrong unit, an impedance not on offer, a timeout above
    // the maximum of 60, a query argument other than MIN, MAX or DEF, a third parameter, and an
    // unknown word.
    Expect_Exchanges({
        {"CALC:SCAL:DBM:REF 600 V", std::nullopt},
        {"CALC:SCAL:DBM:REF 20000", std::nullopt},
        {"SYST:TIM 61", std::nullopt},
        {"CALC:SCAL:DBM:REF? 5", std::nullopt},
        {"MEAS? DEF,DEF,DEF", std::nullopt},
        {"MEAS? FAST", std::nullopt},
    });
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{"-224,\"Illegal parameter value\"", "-224,\"Illegal parameter value\"",
                                        "-224,\"Illegal parameter value\"", "-224,\"Illegal parameter value\"",
                                        "-108,\"Parameter not allowed\"", "-224,\"Illegal parameter value\""}));
    // READ? and MEASure? wait as long as the client said.
    readings.waits.clear();
    Expect_Exchanges({{"SYST:TIM 0.3;:READ?;:SYST:TIM DEF;:MEAS?", "2.0480;2.0480"}});
    EXPECT_EQ(
        readings.waits,
        (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(300), std::chrono::milliseconds(1500)}));
}

TEST_F(Scpi_Session_Test, ErrorsQueueInOrderAndSetTheirEventBits)
{
    // Errors in the -100s set the command error bit (32), those in the -200s the execution error
    // bit (16). 51 is refused although 50 and 75 are accepted, so the impedance comes from a list
    // of values, not a range.
    const struct {
        // A view, because one line holds a NUL byte; as a plain C string it would end there and
        // the rest would not reach the session.
        std::string_view line;
        const char* error;
        const char* event_status;
    } cases[] = {
        {"FOO:BAR?", "-113,\"Undefined header\"", "32"},
        {"*RST?", "-113,\"Undefined header\"", "32"},
        {":*IDN?", "-102,\"Syntax error\"", "32"},
        {"*IDN? 5", "-108,\"Parameter not allowed\"", "32"},
        {"*ESE", "-109,\"Missing parameter\"", "32"},
        {"*ESE 256", "-224,\"Illegal parameter value\"", "16"},
        {"CALC:SCAL:FUNC DBW", "-224,\"Illegal parameter value\"", "16"},
        {"CALC:SCAL:DBM:REF 51", "-224,\"Illegal parameter value\"", "16"},
        {"CALC:SCAL:REF nan", "-224,\"Illegal parameter value\"", "16"},
        {"FETC?", "-230,\"Data corrupt or stale\"", "16"},
        {"*IDN\0?"sv, "-101,\"Invalid character\"", "32"},
        {"*IDN\xc3\xa9?", "-101,\"Invalid character\"", "32"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Session().Execute(c.line), std::nullopt) << c.line;
        EXPECT_EQ(Errors(), std::vector<std::string>{c.error}) << c.line;
        // Reading the register also clears it, so the next case, which runs on the same session,
        // starts from zero.
        EXPECT_EQ(Session().Execute("*ESR?"), c.event_status) << c.line;
    }
}

TEST_F(Scpi_Session_Test, FullQueueEndsInOverflowAndClearEmptiesIt)
{
    for (int i = 0; i < 25; ++i) {
        Session().Execute("NOPE");
    }
    const std::vector<std::string> errors = Errors();
    // Stops the test here on a mismatch, as front() and back() need a non-empty vector. The
    // overflow entry counts towards the capacity: it takes the last place instead of being added
    // behind it.
    ASSERT_EQ(errors.size(), Scpi_Error_Queue::Capacity);
    EXPECT_EQ(errors.front(), "-113,\"Undefined header\"");
    EXPECT_EQ(errors.back(), "-350,\"Queue overflow\"");

    Session().Execute("NOPE;NOPE");
    Session().Execute("*CLS");
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(Scpi_Session_Test, HeadersInLongShortAndMixedFormsWithTheTreePath)
{
    readings.latest = Reading(19753, 3);
    // A header without a leading colon continues from the branch of the one before: after
    // Calc:Scal:Func, a bare Stat means CALC:SCAL:STAT. A leading colon goes back to the root,
    // which FETC? needs in the same line.
    Expect_Exchanges({
        {"calculate:scale:function dbv", std::nullopt},
        {"CALC:SCAL:FUNC?", "DBV"},
        {"Calc:Scal:Func DB;Stat ON;FUNC?;STAT?", "DB;1"},
        {":CALC:SCAL:STAT OFF;:CALCulate:SCALe:STATe?", "0"},
        {"SYST:ERR:NEXT?", "+0,\"No error\""},
        {"CALC:SCAL:STAT 1;FUNC DBM;:FETC?", "-5.16"},
        {"  FETCH?  ", "-5.16"},
    });
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    // Neither a part-word nor an overlong word is a mnemonic.
    Expect_Exchanges({{"CALCU:SCAL:STAT?", std::nullopt}, {"FETCHE?", std::nullopt}});
    EXPECT_EQ(Errors(), (std::vector<std::string>{"-113,\"Undefined header\"", "-113,\"Undefined header\""}));
}

TEST_F(Scpi_Session_Test, ReadingsAreTheWindowsTextsInEachScaling)
{
    // Zero volts has the logarithm -Inf and a negative voltage has none, hence Nan; the dB texts
    // put a sign in front even of that. In the last case the reference equals the reading's own
    // dBm, so the difference is +0.00.
    const struct {
        std::int32_t adc, range;
        const char* scaling;
        const char* answer;
    } cases[] = {
        {19753, 3, "CALC:SCAL:STAT OFF", "0.12346"},
        {19753, 3, "CALC:SCAL:STAT ON;FUNC DBV", "-18.17"},
        {32767, 4, "CALC:SCAL:STAT ON;FUNC DBV", "+6.23"},
        {32767, 4, "CALC:SCAL:STAT ON;FUNC DBM", "+19.24"},
        {16384, 4, "CALC:SCAL:STAT ON;FUNC DBM;DBM:REF 75", "+11.46"},
        {12345, 0, "CALC:SCAL:STAT ON;FUNC DBM;DBM:REF 600", "-80.03"},
        {12345, 9, "CALC:SCAL:STAT OFF", "77158.60"},
        {0, 4, "CALC:SCAL:STAT ON;FUNC DB", "-Inf"},
        {-1000, 4, "CALC:SCAL:STAT ON;FUNC DBV", "+Nan"},
        {19753, 3, "CALC:SCAL:STAT ON;FUNC DB;REF -5.159173", "+0.00"},
    };
    for (const auto& c : cases) {
        readings = Fake_Readings{};
        readings.latest = Reading(c.adc, c.range);
        readings.next = Reading(c.adc, c.range);
        // The scaling set by one case must not reach the next, so each gets a new session over the
        // fresh readings.
        session.reset();
        Session().Execute(c.scaling);
        EXPECT_EQ(Session().Execute("FETC?"), c.answer) << c.adc << "," << c.range << " " << c.scaling;
        EXPECT_EQ(Session().Execute("READ?"), c.answer) << c.adc << "," << c.range << " " << c.scaling;
        EXPECT_EQ(Errors(), std::vector<std::string>{}) << c.scaling;
    }
}

TEST_F(Scpi_Session_Test, MeasureIsVoltsWhateverTheScaling)
{
    // The last READ? shows that MEAS? only bypasses the chosen scaling: dBm is still in force
    // afterwards.
    readings.next = Reading(32767, 4);
    Expect_Exchanges({
        {"CALC:SCAL:STAT ON;FUNC DBM", std::nullopt},
        {"MEAS?", "2.0480"},
        {"MEASure:VOLTage:AC?", "2.0480"},
        {"MEAS:AC?", "2.0480"},
        {"READ?", "+19.24"},
    });
}

TEST_F(Scpi_Session_Test, CalibratedReadingsFollowTheCalibration)
{
    // 16000 x 0.0625 = 1000, which with cal_range 3 reads as 10.0000 V, and 20 log10(10) gives
    // +20.00 dBV.
    Published_Reading reading = Reading(16000, 4);
    reading.inputs.calibrated = true;
    reading.inputs.cal_m = 0.0625;
    reading.inputs.cal_range = 3;
    readings.latest = reading;
    Expect_Exchanges({{"FETC?", "10.0000"}, {"CALC:SCAL:STAT ON;FUNC DBV;:FETC?", "+20.00"}});
}

TEST_F(Scpi_Session_Test, WithoutAReadingMeasurementQueriesAnswerNothingButAnError)
{
    // In the last line the failed FETC? leaves no empty field between the two answers, and the
    // commands after it still run. With the five lines before, that makes six errors.
    Expect_Exchanges({{"FETC?", std::nullopt},
                      {"READ?", std::nullopt},
                      {"MEAS?", std::nullopt},
                      {"FETC:REC?", std::nullopt},
                      {"CALC:SCAL:REF:AUTO ONCE", std::nullopt},
                      {"*IDN?;FETC?;*TST?", "Oscarel,8920A,0,1.2.3;0"}});
    EXPECT_EQ(Errors(), std::vector<std::string>(6, "-230,\"Data corrupt or stale\""));
}

TEST_F(Scpi_Session_Test, ScalingStartsFromTheProgramsAndResetReturnsToIt)
{
    // Set before the first command, since that is when Session() builds the session. The closing
    // *RST has to bring back these two values.
    readings.scaling = Program_Scaling{75, -5.5};
    readings.latest = Reading(19753, 3);
    Expect_Exchanges({
        // After DBM:REF the tree path is CALC:SCAL:DBM, so the dBr zero needs
        // its whole header.
        {"CALC:SCAL:DBM:REF?;:CALC:SCAL:REF?;STAT?", "75;-5.5;0"},
        {"CALC:SCAL:DBM:REF 600;:CALC:SCAL:REF 1.25;STAT ON", std::nullopt},
        {"CALC:SCAL:DBM:REF?;:CALC:SCAL:REF?;STAT?", "600;1.25;1"},
        {"CALC:SCAL:REF:AUTO ONCE;:CALC:SCAL:FUNC DB;:FETC?", "+0.00"},
        {"CALC:SCAL:REF:AUTO?", "0"},
        {"*RST;:CALC:SCAL:DBM:REF?;:CALC:SCAL:REF?;STAT?", "75;-5.5;0"},
    });
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// The session's 600 ohms must not show in the record: -5.16 is the 50 ohm level. The zero comes
// from the reading's own zero_dbm, which matches that level and so gives +0.00.
TEST_F(Scpi_Session_Test, RecordIsTheTransferPortsLineWithTheProgramsScaling)
{
    Published_Reading reading = Reading(19753, 3);
    reading.inputs.zero_dbm = -5.159173;
    readings.latest = reading;
    Expect_Exchanges({{"CALC:SCAL:DBM:REF 600", std::nullopt},
                      {"FETC:REC?", "0.12346,-18.17,-5.16,+0.00,19753,3,14-12-25 09:05:07"}});
}

TEST_F(Scpi_Session_Test, ParametersAreReadWithoutTheUsersLocale)
{
    // The locale belongs to the whole process. On failure setlocale returns null and changes
    // nothing, so the skip below has nothing to undo.
    const char* const comma_locale = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (comma_locale == nullptr) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup makes it)";
    }
    // German writes the decimal point as a comma, so a parser that followed the locale would stop
    // at the point and read 1.5 as 1.
    Expect_Exchanges({{"CALC:SCAL:REF 1.5", std::nullopt},
                      {"CALC:SCAL:REF?", "1.5"},
                      {"CALC:SCAL:DBM:REF 6.0E2;REF?", "600"},
                      {"*ESE +3.2E1;*ESE?", "32"}});
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    // Put back for the tests that run later in the same process.
    std::setlocale(LC_ALL, "C");
}

TEST_F(Scpi_Session_Test, AThousandCommandsOnOneLine)
{
    std::string line;
    for (int i = 0; i < 1000; ++i) {
        line += "*OPC?;";
    }
    const auto answer = Session().Execute(line);
    ASSERT_TRUE(answer);
    // A thousand answers of one character and 999 semicolons between them. The trailing semicolon
    // of the line is an empty command, which adds neither an answer nor an error.
    EXPECT_EQ(answer->size(), 1000 * 2 - 1);
    EXPECT_EQ(Session().Execute(";;  ;"), std::nullopt);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// Records of the given counts on one range, coming one by one.
std::deque<Published_Reading> Records(const std::vector<std::int32_t>& counts, std::int32_t range = 3)
{
    std::deque<Published_Reading> records;
    for (const std::int32_t count : counts)
        records.push_back(Reading(count, range));
    return records;
}

// The window's own texts for a record, without their units.
Readout_Texts Window_Values(std::int32_t count, std::int32_t range, std::int32_t impedance = 50)
{
    Readout_Inputs inputs;
    inputs.adc_value = count;
    inputs.range_value = range;
    inputs.impedance = impedance;
    // Expected texts come from the program's own conversion, so a test compares the session with
    // the window rather than with a second copy of the formula.
    return Values_Of(Compute_Readouts(inputs).captions);
}

// Counts spread evenly about `middle`, so that their mean is `middle`.
std::vector<std::int32_t> Counts_About(std::int32_t middle, int n)
{
    // Needs n of at least 1, because the last element is adjusted below.
    std::vector<std::int32_t> counts;
    for (int i = 0; i < n; ++i)
        counts.push_back(middle + (i % 2 == 0 ? 1 : -1) * (i % 7));
    if (n % 2 == 1)
        counts.back() = middle;
    std::int64_t sum = 0;
    for (const std::int32_t count : counts)
        sum += count;
    // Puts what is missing from the sum on the last count, which makes the mean exact. For n = 16
    // the offsets add up to -1 and the last one is -1, so the last count is raised by 1 to middle
    // itself.
    counts.back() += static_cast<std::int32_t>(std::int64_t{middle} * n - sum);
    return counts;
}

TEST_F(Scpi_Session_Test, SettingsAnswerTheirValuesAndRefuseWhatIsOutOfRange)
{
    // A refused value leaves the old one standing, as with 1025, after which the count is still 1.
    // Setting an offset also switches it on, whereas setting limits does not enable them.
    // SYST:ERR:COUN? counts without removing, so both BOGUS errors are still there to be
    // collected.
    const struct {
        const char* line;
        std::optional<std::string> answer;
        std::vector<std::string> errors;
    } cases[] = {
        {"SENS:AVER:COUN?;:AVER?", "1;1", {}},
        {"SENS:AVER:COUN 1;COUN?", "1", {}},
        {"AVERage:COUNt 1024;COUN?", "1024", {}},
        {"SENS:AVER:COUN 0;COUN?", "1", {"-222,\"Data out of range\""}},
        {"SENS:AVER:COUN 1025;COUN?", "1", {"-222,\"Data out of range\""}},
        {"SENS:AVER:COUN ten", std::nullopt, {"-224,\"Illegal parameter value\""}},
        {"SENS:AVER:STAT OFF;STAT?;:SENS:AVER ON;:AVER?", "0;1", {}},
        {"SENS:CORR:OFFS?;OFFS:STAT?", "0;0", {}},
        {"SENS:CORR:OFFS 20;OFFS?;OFFS:STAT?", "20;1", {}},
        {"CORR:OFFS -200;OFFS?;:CORR:OFFS 200.5;OFFS?", "-200;-200", {"-222,\"Data out of range\""}},
        {"CALC:LIM:LOW -10.5;UPP -9.5;LOW?;UPP?;STAT?", "-10.5;-9.5;0", {}},
        {"CALC:LIM:LOW:DATA -1E1;:CALC:LIM:STAT ON;STAT?;FAIL?", "1;0", {}},
        {"CALC:AVER?;:CALC:AVER:STAT ON;:CALC:AVER?;:CALC:AVER:COUN?", "0;1;0", {}},
        {"TRIG:SOUR?;SOUR BUS;SOUR?;:TRIG:SOUR IMMediate;SOUR?", "IMM;BUS;IMM", {}},
        {"TRIG:SOUR EXT", std::nullopt, {"-224,\"Illegal parameter value\""}},
        {"SAMP:COUN?;COUN 50000;COUN?;:TRIG:COUN?", "1;50000;1", {}},
        {"SAMP:COUN 0;:TRIG:COUN 50001", std::nullopt, {"-222,\"Data out of range\"", "-222,\"Data out of range\""}},
        {"CONF?;:CONF:VOLT:AC;:CONF;:CONF:VOLT:AC DEF,DEF", "\"VOLT:AC\"", {}},
        {"CONF:VOLT:DC;:CONF:CURR:AC;:MEAS:VOLT:DC?",
         std::nullopt,
         {"-221,\"Settings conflict\"", "-221,\"Settings conflict\"", "-221,\"Settings conflict\""}},
        {"CALC:SCAL:DB:REF -5.5;:CALC:SCAL:REF?;DB:REF?", "-5.5;-5.5", {}},
        {"CALC:SCAL:REF:AUTO ON;AUTO?;AUTO OFF;AUTO?", "1;0", {}},
        {"BOGUS;BOGUS;:SYST:ERR:COUN?", "2", {"-113,\"Undefined header\"", "-113,\"Undefined header\""}},
        {"STAT:QUES:ENAB 6144;ENAB?;:STAT:QUES?;:STAT:QUES:COND?", "6144;0;0", {}},
    };
    for (const auto& c : cases) {
        session.reset();
        EXPECT_EQ(Session().Execute(c.line), c.answer) << c.line;
        EXPECT_EQ(Errors(), c.errors) << c.line;
    }
    // *RST gives each setting back the program's.
    Expect_Exchanges({{"SENS:AVER:COUN 16;STAT OFF;:CORR:OFFS 3;:CALC:LIM:STAT ON;:CALC:AVER ON;:SAMP:COUN 4", {}},
                      {"TRIG:SOUR BUS;COUN 3;:CALC:LIM:UPP 5", {}},
                      {"*RST;:AVER:COUN?;AVER?;:CORR:OFFS:STAT?;:CALC:LIM:STAT?;UPP?;:CALC:AVER?", "1;1;0;0;0;0"},
                      {"SAMP:COUN?;:TRIG:SOUR?;COUN?", "1;IMM;1"}});
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(Scpi_Session_Test, AnAveragedReadingIsTheWindowsConversionOfTheMeanCount)
{
    for (const int n : {1, 2, 16, 1024}) {
        readings = Fake_Readings{};
        session.reset();
        // Exactly as many records as the average takes. A session that waits for one more gets no
        // mean, and one that takes fewer leaves some over for the size check below.
        readings.coming = Records(Counts_About(19754, n));
        const Readout_Texts window = Window_Values(19754, 3, 600);
        Expect_Exchanges({
            {("SENS:AVER:COUN " + std::to_string(n) + ";:CALC:SCAL:DBM:REF 600").c_str(), std::nullopt},
            {"READ?", window.volts},
            // FETCh? averages the same last records again.
            {"FETC?", window.volts},
            {"CALC:SCAL:STAT ON;FUNC DBV;:FETC?", window.dbv},
            {"CALC:SCAL:FUNC DBM;:FETC?", window.dbm},
        });
        EXPECT_EQ(readings.coming.size(), 0u) << n;
        EXPECT_EQ(Errors(), std::vector<std::string>{}) << n;
    }
    // Fewer records than the count since the start: no mean to fetch.
    readings = Fake_Readings{};
    session.reset();
    // One record where the average needs two. With averaging off the same record is enough.
    readings.Publish(Reading(19753, 3));
    Expect_Exchanges({{"SENS:AVER:COUN 2;:FETC?", std::nullopt}, {"SENS:AVER OFF;:FETC?", "0.12346"}});
    EXPECT_EQ(Errors(), std::vector<std::string>{"-230,\"Data corrupt or stale\""});
}

TEST_F(Scpi_Session_Test, TheMeterGoingAwayInTheMiddleOfAnAverageGivesNoMean)
{
    // Five of the sixteen records arrive and then the meter is quiet. READ? must give up instead
    // of averaging the five, and the session must go on answering afterwards.
    readings.coming = Records({19753, 19753, 19753, 19753, 19753});
    Expect_Exchanges({{"SENS:AVER:COUN 16;:READ?", std::nullopt}, {"MEAS?", std::nullopt}, {"*OPC?", "1"}});
    EXPECT_EQ(Errors(), std::vector<std::string>(2, "-230,\"Data corrupt or stale\""));
}

TEST_F(Scpi_Session_Test, ANumberThatIsNotFiniteInsideAnAverageIsTheMeansToo)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Opposite infinities add up to NaN. A mean of -Inf volts is negative, so its dBV is Nan as
    // well. The last row is the ordinary finite case.
    const struct {
        std::vector<double> cal_m;  // a calibration slope per record; 0: uncalibrated
        const char* volts;
        const char* dbv;
    } cases[] = {
        {{0, 0, nan, 0}, "Nan", "+Nan"},        {{0, infinity, 0, 0}, "+Inf", "++Inf"},
        {{0, -infinity, 0, 0}, "-Inf", "+Nan"}, {{infinity, -infinity, 0, 0}, "Nan", "+Nan"},
        {{0, 0, 0, 0}, "0.12346", "-18.17"},
    };
    for (const auto& c : cases) {
        readings = Fake_Readings{};
        session.reset();
        for (const double cal_m : c.cal_m) {
            Published_Reading reading = Reading(19753, 3);
            // NaN compares unequal to zero, so a NaN slope counts as calibrated here, which is
            // what the first case needs.
            reading.inputs.calibrated = cal_m != 0;
            reading.inputs.cal_m = cal_m;
            reading.inputs.cal_range = 3;
            readings.coming.push_back(reading);
        }
        Expect_Exchanges({{"SENS:AVER:COUN 4;:READ?", c.volts}, {"CALC:SCAL:STAT ON;FUNC DBV;:FETC?", c.dbv}});
        EXPECT_EQ(Errors(), std::vector<std::string>{}) << c.volts;
    }
}

TEST_F(Scpi_Session_Test, AnOffsetRaisesEveryDbValueAndScalesTheVolts)
{
    // 20 dB: ten times the volts, as the window shows a record ten times the
    // count would, with the decimals of the record's own range.
    readings.coming = Records({19753, 19753, 19753});
    Expect_Exchanges({
        {"SENS:CORR:OFFS 20;:READ?", "1.23460"},
        {"CALC:SCAL:STAT ON;FUNC DBV;:READ?", "+1.83"},
        {"CALC:SCAL:FUNC DBM;:FETC?", "+14.84"},
        {"SENS:CORR:OFFS:STAT OFF;:READ?", "-5.16"},
    });
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(Scpi_Session_Test, LimitsSetTheQuestionableBitsAndTheStatusByteSummary)
{
    // dBm of 50 ohms on range 3: 10000 reads -11.07, 11317 -10.00, 13000 -8.79.
    Expect_Exchanges({{"CALC:SCAL:STAT ON;FUNC DBM;:CALC:LIM:LOW -10.5;UPP -9.5;STAT ON", std::nullopt},
                      {"STAT:QUES:ENAB 6144;*SRE 8", std::nullopt}});
    // 2048 marks a reading below the window and 4096 one above it. The status byte of 72 is the
    // questionable summary 8 plus the service request 64.
    const struct {
        std::int32_t count;
        const char* reading;
        const char* questionable;
        const char* status_byte;
    } sweep[] = {
        {10000, "-11.07", "2048", "72"}, {11317, "-10.00", "0", "0"},     {13000, "-8.79", "4096", "72"},
        {11317, "-10.00", "0", "0"},     {-1000, "-31.07", "2048", "72"},
    };
    for (const auto& step : sweep) {
        readings.next = Reading(step.count, 3);
        EXPECT_EQ(Session().Execute("READ?"), step.reading) << step.count;
        // The first *STB? has to come before STAT:QUES?, which clears the event register; the
        // second then finds the summary gone although the condition may still hold.
        EXPECT_EQ(Session().Execute("*STB?;:STAT:QUES:COND?;:STAT:QUES?;*STB?"),
                  std::string(step.status_byte) + ";" + step.questionable + ";" + step.questionable + ";0")
            << step.count;
    }
    // The last reading of the sweep was below the window, so the failure stands until CLE removes
    // it.
    Expect_Exchanges({{"CALC:LIM:FAIL?", "1"}, {"CALC:LIM:CLE;FAIL?", "0"}});
    // A window upside down judges nothing and says so.
    readings.next = Reading(11317, 3);
    // The lower limit of -9 now lies above the upper one of -9.5.
    Expect_Exchanges({{"CALC:LIM:LOW -9;:READ?", "-10.00"}, {"STAT:QUES?;:CALC:LIM:FAIL?", "0;0"}});
    EXPECT_EQ(Errors(), std::vector<std::string>{"-221,\"Settings conflict\""});
    // dBV of a negative voltage is no level: below the window.
    readings.next = Reading(-1000, 3);
    Expect_Exchanges({{"CALC:LIM:LOW -100;:CALC:SCAL:FUNC DBV;:READ?", "+Nan"}, {"STAT:QUES?", "2048"}});
}

TEST_F(Scpi_Session_Test, TheMeterGoneAndSilentAreQuestionableToo)
{
    readings.latest = Reading(19753, 3);
    // 1536 enables two conditions: 512 for a meter that is gone and 1024 for one that is silent.
    Expect_Exchanges({{"STAT:QUES:ENAB 1536;*SRE 8;:STAT:QUES:COND?;:STAT:QUES?;*STB?", "0;0;0"}});
    readings.age = 3.5;
    // STAT:QUES? is left out on purpose of the count: the 1024 stays latched and appears in the
    // next exchange together with the new 512, as 1536.
    Expect_Exchanges({{"STAT:QUES:COND?;*STB?", "1024;72"}});
    readings.present = false;
    Expect_Exchanges({{"STAT:QUES:COND?;:STAT:QUES?;*STB?", "1536;1536;0"},
                      // Still so: nothing new for the event register.
                      {"STAT:QUES?", "0"}});
    readings.present = true;
    readings.age = 0.2;
    // Both conditions fall here, and a fall latches nothing, so the event register stays at 0.
    Expect_Exchanges({{"STAT:QUES:COND?;:STAT:QUES?", "0;0"}});
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(Scpi_Session_Test, StatisticsOfTheReadingsMeasuredSinceCleared)
{
    Expect_Exchanges({{"CALC:SCAL:STAT ON;FUNC DBM;:CALC:AVER:STAT ON", std::nullopt}});
    readings.next = Reading(10000, 3);
    Expect_Exchanges({
        {"READ?", "-11.07"},
        // One reading has no spread.
        {"CALC:AVER:AVER?;MIN?;MAX?;SDEV?;PTP?;COUN?", "-11.07;-11.07;-11.07;0;0;1"},
    });
    // Both readings go through READ?, which is what adds to the statistics; together with the
    // first that makes three.
    for (const std::int32_t count : {11317, 13000}) {
        readings.next = Reading(count, 3);
        Session().Execute("READ?");
    }
    // FETCh? answers a reading again and adds none.
    Session().Execute("FETC?");
    // Worked out from the readings as answered, with two decimals. At the tolerance below,
    // statistics over the unrounded levels would not match.
    const double mean = (-11.07 + -10.00 + -8.79) / 3;
    // Divides by n - 1, here 2, as for a sample.
    const double sdev = std::sqrt(
        ((-11.07 - mean) * (-11.07 - mean) + (-10.00 - mean) * (-10.00 - mean) + (-8.79 - mean) * (-8.79 - mean)) / 2);
    // A missing answer becomes 0, which fails the comparison instead of making stod throw.
    EXPECT_NEAR(std::stod(Session().Execute("CALC:AVER:AVER?").value_or("0")), mean, 1e-12);
    EXPECT_NEAR(std::stod(Session().Execute("CALC:AVER:SDEV?").value_or("0")), sdev, 1e-12);
    Expect_Exchanges({
        {"CALC:AVER:MIN?;MAX?;PTP?;COUN?", "-11.07;-8.79;2.28;3"},
        {"CALC:AVER:CLE;COUN?", "0"},
        {"CALC:AVER:AVER?", std::nullopt},
    });
    EXPECT_EQ(Errors(), std::vector<std::string>{"-230,\"Data corrupt or stale\""});
}

TEST_F(Scpi_Session_Test, TriggeredReadingsAreRecordsTakenAfterTheTrigger)
{
    // Both records precede INIT and must not turn up among the triggered readings.
    readings.Publish(Reading(1000, 3));
    readings.Publish(Reading(2000, 3));
    // With the bus as the source, a query that waited for the trigger would block the very
    // connection that has to send it, so FETC? and READ? report a deadlock. A second INIT is
    // ignored while the first is pending.
    Expect_Exchanges({
        {"SAMP:COUN 3;:TRIG:SOUR BUS;:INIT", std::nullopt},
        {"DATA:POIN?", "0"},
        // Waiting for a trigger this connection has not sent.
        {"FETC?", std::nullopt},
        {"READ?", std::nullopt},
        {"INIT", std::nullopt},
    });
    EXPECT_EQ(
        Errors(),
        (std::vector<std::string>{"-214,\"Trigger deadlock\"", "-214,\"Trigger deadlock\"", "-213,\"Init ignored\""}));
    readings.coming = Records({19753, 32767, 12345});
    // DATA:REM? takes out the oldest readings, here two of three. R? empties the rest as a
    // length-prefixed block: in #170.07716 the 1 says that the length has one digit, the 7 is the
    // length, and 0.07716 is the data. An empty memory gives #10.
    Expect_Exchanges({
        {"*TRG;*OPC?", "1"},
        {"FETC?", "0.12346,0.20480,0.07716"},
        {"DATA:POIN?;:DATA:REM? 2;:DATA:POIN?", "3;0.12346,0.20480;1"},
        {"R?", "#170.07716"},
        {"R?;:DATA:POIN?", "#10;0"},
        {"DATA:REM? 1", std::nullopt},
        {"*TRG", std::nullopt},
    });
    EXPECT_EQ(Errors(), (std::vector<std::string>{"-222,\"Data out of range\"", "-211,\"Trigger ignored\""}));
    // A trigger with no record coming.
    Expect_Exchanges({{"INIT;*TRG;:FETC?", std::nullopt}, {"ABOR;:DATA:POIN?", "0"}});
    EXPECT_EQ(Errors(), std::vector<std::string>{"-230,\"Data corrupt or stale\""});
}

TEST_F(Scpi_Session_Test, TriggersTakeTheirSamplesEachAndTheMemoryIsBounded)
{
    // Two triggers of two readings each, each reading the mean of two records.
    readings.Publish(Reading(1000, 3));
    // Two triggers of two readings, each the mean of two records, need eight records in all, four
    // per trigger.
    Session().Execute("SAMP:COUN 2;:TRIG:COUN 2;SOUR BUS;:SENS:AVER:COUN 2;:INIT");
    readings.coming = Records({19750, 19756, 32767, 32767});
    Session().Trigger();
    // Still 0 because the fake hands out records only when the session waits, and this query does
    // not wait.
    EXPECT_EQ(Session().Execute("DATA:POIN?"), "0");
    // Waiting collects the first trigger's four records and then finds that the second trigger has
    // not been sent, hence the deadlock error.
    Session().Execute("*WAI");
    EXPECT_EQ(Errors(), std::vector<std::string>{"-214,\"Trigger deadlock\""});
    readings.coming = Records({12345, 12345, 16000, 16000});
    // 19750 and 19756 average to 19753; the other three pairs are equal counts. The first two
    // readings come from the first trigger and survived the deadlock.
    Expect_Exchanges({{"*TRG;:FETC?", (std::string(Window_Values(19753, 3).volts) + ",0.20480,0.07716,0.10000")}});
    EXPECT_EQ(Errors(), std::vector<std::string>{});

    readings = Fake_Readings{};
    session.reset();
    readings.coming = Records(std::vector<std::int32_t>(2 * Triggered_Acquisition::Most_Kept, 19753));
    // 100000 readings are asked for and 50000 are kept. *OPC? holds the line until the acquisition
    // is over, and the overflow is reported once, not per lost reading.
    Expect_Exchanges({{"SAMP:COUN 50000;:TRIG:COUN 2;:INIT;*OPC?;:DATA:POIN?", "1;50000"}});
    EXPECT_EQ(Errors(), std::vector<std::string>{"-350,\"Queue overflow\""});
}

TEST_F(Scpi_Session_Test, AutomaticZeroTakesTheNextReading)
{
    readings.next = Reading(19753, 3);
    // AUTO ON is spent on the first reading, which becomes the zero, so AUTO? then answers 0. The
    // stored reference keeps its full precision rather than the two decimals shown.
    Expect_Exchanges({{"CALC:SCAL:STAT ON;FUNC DB;REF:AUTO ON;:READ?", "+0.00"},
                      {"CALC:SCAL:REF:AUTO?;:CALC:SCAL:DB:REF?", "0;-5.1591733454231"}});
}

}  // namespace
