#include "remote/core/scpi_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// Readings as a test lays them out: a latest one, and the one a wait for the
// next reading would see.
class Fake_Readings final : public Reading_Source {
public:
    std::optional<Published_Reading> latest;
    std::optional<Published_Reading> next;
    Program_Scaling scaling;
    std::vector<std::chrono::milliseconds> waits;  // of each Next

    std::optional<Published_Reading> Latest() override { return latest; }
    std::optional<Published_Reading> Next(std::chrono::milliseconds wait) override
    {
        waits.push_back(wait);
        if (next) {
            latest = next;
        }
        return next;
    }
    Program_Scaling Scaling() override { return scaling; }
};

Published_Reading Reading(std::int32_t adc, std::int32_t range)
{
    static std::uint64_t published = 0;
    Published_Reading reading;
    reading.sequence = ++published;
    reading.inputs.adc_value = adc;
    reading.inputs.range_value = range;
    reading.taken = Local_Time{2025, 12, 14, 9, 5, 7, 0, 0};
    return reading;
}

struct Exchange {
    const char* line;
    std::optional<std::string> answer;
};

class Scpi_Session_Test : public ::testing::Test {
protected:
    Fake_Readings readings;
    std::optional<Scpi_Session> session;

    Scpi_Session& Session()
    {
        if (!session) {
            session.emplace(readings, Program_Identity("1.2.3", "Bench", ""));
        }
        return *session;
    }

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
            if (error == "+0,\"No error\"") {
                return errors;
            }
            errors.push_back(error);
        }
    }
};

TEST_F(Scpi_Session_Test, CommonCommandsAndStatusRegisters)
{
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
    Expect_Exchanges({
        {"STAT:OPER:COND?;:STAT:QUES:COND?", "0;0"},
        {"STAT:OPER:ENAB 16;ENAB?;:STAT:OPER:PTR?;NTR?", "16;32767;0"},
        {"*SRE 128", std::nullopt},
        {"*STB?", "0"},
    });
    // Readings come: the condition rises, latches, and sums up into bit 7.
    readings.latest = Reading(19753, 3);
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
    Expect_Exchanges({{"STAT:OPER?", "0"}});
    readings.latest.reset();
    Expect_Exchanges({
        {"STAT:OPER?", "16"},
        {"STAT:QUES:ENAB 1;*CLS;:STAT:QUES:ENAB?", "1"},
        {"STAT:PRES;:STAT:OPER:ENAB?;PTR?;NTR?;:STAT:QUES:ENAB?", "0;32767;0;0"},
        {"STAT:QUES:ENAB 65535;ENAB?", "32767"},
    });
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    Session().Execute("STAT:OPER:ENAB 65536;:STAT:PRES 1;:STAT:QUES:COND? 1");
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{"-224,\"Illegal parameter value\"", "-108,\"Parameter not allowed\"",
                                        "-108,\"Parameter not allowed\""}));
}

TEST_F(Scpi_Session_Test, NumericParametersTakeUnitsAndMinMaxDefault)
{
    readings.scaling = Program_Scaling{75, -5.5};
    readings.next = Reading(32767, 4);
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
    const struct {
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
        EXPECT_EQ(Session().Execute("*ESR?"), c.event_status) << c.line;
    }
}

TEST_F(Scpi_Session_Test, FullQueueEndsInOverflowAndClearEmptiesIt)
{
    for (int i = 0; i < 25; ++i) {
        Session().Execute("NOPE");
    }
    const std::vector<std::string> errors = Errors();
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
        session.reset();
        Session().Execute(c.scaling);
        EXPECT_EQ(Session().Execute("FETC?"), c.answer) << c.adc << "," << c.range << " " << c.scaling;
        EXPECT_EQ(Session().Execute("READ?"), c.answer) << c.adc << "," << c.range << " " << c.scaling;
        EXPECT_EQ(Errors(), std::vector<std::string>{}) << c.scaling;
    }
}

TEST_F(Scpi_Session_Test, MeasureIsVoltsWhateverTheScaling)
{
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
    Published_Reading reading = Reading(16000, 4);
    reading.inputs.calibrated = true;
    reading.inputs.cal_m = 0.0625;
    reading.inputs.cal_range = 3;
    readings.latest = reading;
    Expect_Exchanges({{"FETC?", "10.0000"}, {"CALC:SCAL:STAT ON;FUNC DBV;:FETC?", "+20.00"}});
}

TEST_F(Scpi_Session_Test, WithoutAReadingMeasurementQueriesAnswerNothingButAnError)
{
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
    const char* const comma_locale = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (comma_locale == nullptr) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup makes it)";
    }
    Expect_Exchanges({{"CALC:SCAL:REF 1.5", std::nullopt},
                      {"CALC:SCAL:REF?", "1.5"},
                      {"CALC:SCAL:DBM:REF 6.0E2;REF?", "600"},
                      {"*ESE +3.2E1;*ESE?", "32"}});
    EXPECT_EQ(Errors(), std::vector<std::string>{});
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
    EXPECT_EQ(answer->size(), 1000 * 2 - 1);
    EXPECT_EQ(Session().Execute(";;  ;"), std::nullopt);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

}  // namespace
