// oscarel-log as a network instrument: PyVISA and lxi-tools, clients nobody
// here wrote, read the window's texts for a table of records.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/number_text.h"
#include "measure/core/readouts.h"
#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/prometheus_server.h"
#include "tests/support/stand_ins.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/visa_client.h"

namespace {

using namespace std::chrono_literals;

// The meter stand-in and oscarel-log serving SCPI on a free port.
class Served_Log {
public:
    explicit Served_Log(const std::string& settings, const std::vector<std::string>& options = {})
        : meter(folder / "meter", {"--fixed", "--count", "19753", "--range", "3", "--rate", "50"}),
          port(Free_Loopback_Port())
    {
        Write_File(folder / "settings.cfg", settings);
        std::vector<std::string> command = {OSCAREL_LOG,  "--quiet",
                                            "--settings", folder / "settings.cfg",
                                            "--scpi",     "127.0.0.1:" + std::to_string(port)};
        command.insert(command.end(), options.begin(), options.end());
        command.push_back(meter.Path());
        log = std::make_unique<Child_Process>(command);
        // The log's first line: it reads the meter, so it serves.
        if (!log->Read_Line(20s))
            throw std::runtime_error("oscarel-log wrote no line");
    }

    // Sets the record the meter sends and waits until the log serves it.
    void Send_Record(Visa_Client& client, int count, int range)
    {
        meter.Command("count " + std::to_string(count));
        meter.Command("range " + std::to_string(range));
        const std::string fields = "," + std::to_string(count) + "," + std::to_string(range) + ",";
        for (int tries = 0; tries < 200; ++tries) {
            if (client.Query("READ?;:FETC:REC?").find(fields) != std::string::npos)
                return;
        }
        throw std::runtime_error("the log never served the record" + fields);
    }

    Temporary_Directory folder{"oscarel-scpi-log"};
    Meter_Stand_In meter;
    const int port;
    std::unique_ptr<Child_Process> log;
};

const std::string Uncalibrated = "0\n0\n0\n\n\n0\n0\n";
// 0.0625 per count on range 3: 16000 reads 1.00000 V there.
const std::string Calibrated = "0.0625\n0\n3\n\n\n0\n0\n";

struct Expected_Reading {
    int count, range;
    const char* volts;
    const char* dbv;
    const char* dbm_50;
    const char* dbm_600;
};

void Expect_Readings(Served_Log& served, Visa_Client& client, const std::vector<Expected_Reading>& table)
{
    for (const Expected_Reading& want : table) {
        served.Send_Record(client, want.count, want.range);
        const std::string record = std::to_string(want.count) + "," + std::to_string(want.range);
        EXPECT_EQ(client.Query("*RST;:FETC?"), want.volts) << record;
        EXPECT_EQ(client.Query("CALC:SCAL:STAT ON;FUNC DBV;:FETC?"), want.dbv) << record;
        EXPECT_EQ(client.Query("CALC:SCAL:FUNC DBM;:FETC?"), want.dbm_50) << record;
        EXPECT_EQ(client.Query("CALC:SCAL:DBM:REF 600;:FETC?"), want.dbm_600) << record;
        // dBr against a zero of 0 dBm is the dBm text.
        EXPECT_EQ(client.Query("CALC:SCAL:FUNC DB;:FETC?"), want.dbm_600) << record;
        EXPECT_EQ(client.Query("MEAS?"), want.volts) << record;
    }
    EXPECT_EQ(client.Query("SYST:ERR?"), "+0,\"No error\"");
}

TEST(Scpi_Log, PyvisaReadsTheWindowsTextsUncalibrated)
{
    Served_Log served(Uncalibrated);
    Visa_Client client(served.port, "lf");
    Expect_Readings(served, client,
                    {
                        {19753, 3, "0.12346", "-18.17", "-5.16", "-15.95"},
                        {32767, 4, "2.0480", "+6.23", "+19.24", "+8.45"},
                        {12345, 0, "0.00007716", "-82.25", "-69.24", "-80.03"},
                        {12345, 9, "77158.60", "+97.75", "+110.76", "+99.97"},
                        {0, 4, "0.0000", "-Inf", "-Inf", "-Inf"},
                        {-1000, 4, "-0.0625", "+Nan", "-11.07", "-21.86"},
                    });
}

TEST(Scpi_Log, PyvisaReadsTheWindowsTextsCalibrated)
{
    Served_Log served(Calibrated);
    Visa_Client client(served.port, "crlf");
    Expect_Readings(served, client,
                    {
                        {16000, 3, "1.00000", "+0.00", "+13.01", "+2.22"},
                        {16000, 4, "10.0000", "+20.00", "+33.01", "+22.22"},
                    });
}

TEST(Scpi_Log, ScalingStartsFromTheLogsImpedanceAndZero)
{
    Served_Log served(Uncalibrated, {"--impedance", "600", "--zero", "-15.95"});
    Visa_Client client(served.port, "lf");
    served.Send_Record(client, 19753, 3);
    EXPECT_EQ(client.Query("CALC:SCAL:DBM:REF?;:CALC:SCAL:STAT ON;FUNC DB;:FETC?"), "600;+0.00");
    EXPECT_EQ(client.Query("FETC:REC?").rfind("0.12346,-18.17,-15.95,+0.00,19753,3,", 0), 0u);
    EXPECT_EQ(client.Query("*IDN?"), std::string("Oscarel,8920A,0,") + OSCAREL_VERSION_TEXT);
}

TEST(Scpi_Log, TheSerialNumberIsTheBenchsOwn)
{
    Served_Log served(Uncalibrated, {"--serial", "SN-4711", "--name", "Bench 3, left"});
    Visa_Client client(served.port, "lf");
    EXPECT_EQ(client.Query("*IDN?"), std::string("Oscarel,8920A,SN-4711,") + OSCAREL_VERSION_TEXT);
}

TEST(Scpi_Log, ANameOrSerialThatWouldBreakItsLineIsAUsageError)
{
    Temporary_Directory folder("oscarel-scpi-identity");
    Meter_Stand_In meter(folder / "meter");
    const std::vector<std::vector<std::string>> refused = {
        {"--serial", "A,B"}, {"--serial", "A;B"},      {"--serial", ""},
        {"--name", ""},      {"--name", "two\nlines"}, {"--name", std::string(64, 'x')},
    };
    for (const auto& options : refused) {
        int status = -1;
        std::vector<std::string> command = {OSCAREL_LOG, "--uncalibrated", "--scpi", "0"};
        command.insert(command.end(), options.begin(), options.end());
        command.push_back(meter.Path());
        Run_Command(command, &status);
        EXPECT_EQ(status, 2) << options[0] << " \"" << options[1] << "\"";
    }
}

TEST(Scpi_Log, PyvisaSeesTheStatusRegistersAndTheErrorQueue)
{
    Served_Log served(Uncalibrated);
    Visa_Client client(served.port, "crlf");
    client.Write("*CLS;*ESE 32;*SRE 32;BOGUS;CALC:SCAL:DBM:REF 51");
    // An error queued, an enabled command error, and the summary of both.
    EXPECT_EQ(client.Query("*STB?"), "100");
    EXPECT_EQ(client.Query("*ESR?"), "48");
    EXPECT_EQ(client.Query("SYST:ERR?"), "-113,\"Undefined header\"");
    EXPECT_EQ(client.Query("SYST:ERR?"), "-224,\"Illegal parameter value\"");
    EXPECT_EQ(client.Query("SYST:ERR?"), "+0,\"No error\"");
    EXPECT_EQ(client.Query("*STB?"), "0");
    client.Write("*OPC");
    EXPECT_EQ(client.Query("*ESR?;*OPC?"), "1;1");
}

const std::string Stale = "-230,\"Data corrupt or stale\"";

// Asks `query` until `done` holds for its answer; every answer on the way.
std::vector<std::string> Query_Until(Visa_Client& client, const std::string& query,
                                     const std::function<bool(const std::string&)>& done,
                                     std::chrono::seconds limit = 30s)
{
    std::vector<std::string> answers;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        answers.push_back(client.Query(query));
        if (done(answers.back()))
            return answers;
    }
    throw std::runtime_error("never answered as awaited: " + query + " (last: " + answers.back() + ")");
}

TEST(Scpi_Log, ASilentMetersLastReadingIsStaleNotFresh)
{
    Served_Log served(Uncalibrated, {"--impedance", "600"});
    Visa_Client client(served.port, "lf");
    served.Send_Record(client, 19753, 3);
    EXPECT_EQ(client.Query("STAT:OPER:COND?"), "16");
    served.meter.Command("silent");
    // Until it goes stale, the record keeps the time it was read, however
    // late the query; then there is no reading to give, and none to take as
    // the zero.
    const auto records =
        Query_Until(client, "FETC:REC?;:SYST:ERR?", [](const std::string& answer) { return answer == Stale; });
    const auto time_of = [](const std::string& record) { return record.substr(record.rfind(',') + 1); };
    for (const std::string& record : records) {
        if (record != Stale) {
            EXPECT_EQ(time_of(record), time_of(records.front())) << "a silent meter's record restamped";
        }
    }
    EXPECT_EQ(client.Query("FETC?;:SYST:ERR?"), Stale);
    EXPECT_EQ(client.Query("CALC:SCAL:REF:AUTO ONCE;:SYST:ERR?;:CALC:SCAL:REF?"), Stale + ";0");
    EXPECT_EQ(client.Query("STAT:OPER:COND?"), "0");
    // Records again: fresh again.
    served.meter.Command("resume");
    served.Send_Record(client, 19753, 3);
    EXPECT_EQ(client.Query("FETC?;:SYST:ERR?"), "0.12346;+0,\"No error\"");
}

TEST(Scpi_Log, NoAnswerComesAfterPyvisaHasGivenUpOnIt)
{
    // One record every 2.5 s: a wait for the next reading outlasts PyVISA's
    // own 2 s.
    Served_Log served(Uncalibrated);
    Visa_Client patient(served.port, "lf");
    Visa_Client sequencer(served.port, "lf", Visa_Timeout::Pyvisa_Default);
    served.Send_Record(patient, 19753, 3);
    served.meter.Command("rate 0.4");
    for (int round = 0; round < 2; ++round) {
        // Just after a record, the next is 2.5 s away.
        patient.Query("SYST:TIM 5;:READ?");
        EXPECT_EQ(sequencer.Query("READ?"), "timeout");
        EXPECT_EQ(sequencer.Query("*IDN?"), std::string("Oscarel,8920A,0,") + OSCAREL_VERSION_TEXT)
            << "an answer landed on the next query";
        EXPECT_EQ(sequencer.Query("SYST:ERR?"), Stale);
    }
    // A client that says how long it waits is answered within that.
    EXPECT_EQ(patient.Query("SYST:TIM 5;:READ?"), "0.12346");
}

TEST(Scpi_Log, PyvisaFindsTheSubsystemsOfAScpi1999Instrument)
{
    Served_Log served(Uncalibrated);
    Visa_Client client(served.port, "lf");
    served.Send_Record(client, 19753, 3);
    EXPECT_EQ(client.Query("SYST:ERR?"), "+0,\"No error\"");
    EXPECT_EQ(client.Query("SYST:VERS?"), "1999.0");
    EXPECT_EQ(client.Query("STAT:PRES;:STAT:OPER:ENAB?;:STAT:QUES:ENAB?;:STAT:QUES:COND?;:STAT:QUES?"), "0;0;0;0");
    EXPECT_EQ(client.Query("STATus:OPERation:CONDition?"), "16");
    client.Write("STAT:OPER:ENAB 16;:STAT:QUES:ENAB 32767;*SRE 128");
    EXPECT_EQ(client.Query("STAT:OPER:ENAB?;:STAT:QUES:ENAB?;*SRE?;*STB?"), "16;32767;128;192");
    EXPECT_EQ(client.Query("CALC:SCAL:DBM:REF 600 OHM;REF?;REF? MIN;REF? MAX"), "600;50;10000");
    EXPECT_EQ(client.Query("CALC:SCAL:STAT ON;FUNC DBM;:FETC?"), "-15.95");
    EXPECT_EQ(client.Query("CALC:SCAL:DBM:REF DEF;REF?"), "50");
    EXPECT_EQ(client.Query("MEASure:VOLTage:AC? DEF,DEF"), "0.12346");
    EXPECT_EQ(client.Query("SYST:ERR?"), "+0,\"No error\"");
}

TEST(Scpi_Log, LxiToolsQueryAndBenchmark)
{
    Served_Log served(Uncalibrated);
    const std::string port = std::to_string(served.port);
    int status = -1;
    const std::string identity = Run_Command({"lxi", "scpi", "-r", "-a", "127.0.0.1", "-p", port, "*IDN?"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(identity, std::string("Oscarel,8920A,0,") + OSCAREL_VERSION_TEXT + "\n");
    EXPECT_EQ(Run_Command({"lxi", "scpi", "-r", "-a", "127.0.0.1", "-p", port, "READ?"}, &status), "0.12346\n");
    // A command has no answer, and lxi does not wait for one.
    EXPECT_EQ(Run_Command({"lxi", "scpi", "-r", "-a", "127.0.0.1", "-p", port, "*CLS"}, &status), "");
    EXPECT_EQ(status, 0);
    const std::string benchmark =
        Run_Command({"lxi", "benchmark", "-r", "-a", "127.0.0.1", "-p", port, "-c", "200"}, &status);
    EXPECT_EQ(status, 0) << benchmark;
    EXPECT_NE(benchmark.find("requests/second"), std::string::npos) << benchmark;
}

TEST(Scpi_Log, AServiceThatCannotListenEndsTheRunWithItsStatus)
{
    Temporary_Directory folder("oscarel-scpi-busy");
    Meter_Stand_In meter(folder / "meter");
    Served_Log first(Uncalibrated);
    int status = -1;
    Run_Command({OSCAREL_LOG, "--uncalibrated", "--scpi", std::to_string(first.port), meter.Path()}, &status);
    EXPECT_EQ(status, 10);
    Run_Command({OSCAREL_LOG, "--uncalibrated", "--metrics", "no.such.host.invalid:80", meter.Path()}, &status);
    EXPECT_EQ(status, 10);
    Run_Command({OSCAREL_LOG, "--uncalibrated", "--scpi", "5025x", meter.Path()}, &status);
    EXPECT_EQ(status, 2);
}

TEST(Scpi_Log, StalledHttpClientsAreDroppedAndTheReadingsGoOn)
{
    Temporary_Directory folder("oscarel-metrics-stalled");
    Meter_Stand_In meter(folder / "meter", {"--rate", "100"});
    const int port = Free_Loopback_Port();
    const std::string page = "http://127.0.0.1:" + std::to_string(port) + "/metrics";
    Child_Process log({OSCAREL_LOG, "--quiet", "--uncalibrated", "--metrics", std::to_string(port), meter.Path()});
    ASSERT_TRUE(log.Read_Line(20s));
    std::vector<int> stalled;
    for (int i = 0; i < 70; ++i)
        // Half a request each, and then nothing.
        stalled.push_back(Connection_That_Sent(port, "GET /metrics HTTP/1.1\r\nHost: x\r\n"));
    // A hundred more lines come while every place is taken...
    for (int line = 0; line < 100; ++line)
        ASSERT_TRUE(log.Read_Line(5s)) << "the log stopped at line " << line << " with stalled clients";
    // ...and once the stalled clients are dropped the page is served again.
    std::optional<std::string> served;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!served && std::chrono::steady_clock::now() < deadline) {
        served = Http_Get(page);
        while (log.Read_Line(0ms)) {}
    }
    EXPECT_TRUE(served && served->find("oscarel_records_total") != std::string::npos)
        << "the page was never served again";
    for (const int fd : stalled)
        close(fd);
}

TEST(Scpi_Log, PrometheusScrapesTheLogsReadings)
{
    Temporary_Directory folder("oscarel-metrics-log");
    Meter_Stand_In meter(folder / "meter", {"--fixed", "--count", "19753", "--range", "3", "--rate", "50"});
    const std::string target = "127.0.0.1:" + std::to_string(Free_Loopback_Port());
    Child_Process log(
        {OSCAREL_LOG, "--quiet", "--uncalibrated", "--impedance", "600", "--metrics", target, meter.Path()});
    ASSERT_TRUE(log.Read_Line(20s));
    Prometheus_Server prometheus(folder.Path(), target);
    EXPECT_EQ(prometheus.Value_Once("oscarel_reading_dbm", "-15.95"), "-15.95");
    EXPECT_EQ(prometheus.Value_Once("oscarel_dbm_impedance_ohms", "600"), "600");
    EXPECT_EQ(prometheus.Value_Once("oscarel_calibrated", "0"), "0");
    EXPECT_EQ(prometheus.Value_Once("oscarel_meter_present", "1"), "1");
    EXPECT_EQ(prometheus.Value_Once("oscarel_acquisition_running", "1"), "1");
    EXPECT_EQ(prometheus.Value_Once("oscarel_reading_age_seconds < bool 3", "1"), "1");

    // The meter falls silent: it is not there, and its reading ages.
    meter.Command("silent");
    EXPECT_EQ(prometheus.Value_Once("oscarel_meter_present", "0"), "0");
    EXPECT_EQ(prometheus.Value_Once("oscarel_acquisition_running", "0"), "0");
    EXPECT_EQ(prometheus.Value_Once("oscarel_reading_age_seconds > bool 3", "1"), "1");
    meter.Command("resume");
    EXPECT_EQ(prometheus.Value_Once("oscarel_meter_present", "1"), "1");

    // The meter goes away: the page says so.
    meter.Stop();
    EXPECT_EQ(prometheus.Value_Once("oscarel_meter_present", "0"), "0");
}

// ---------------------------------------------------------------------------
// A test engineer's scripts: limits, a triggered measurement, averaging, an
// attenuator, statistics.

// The window's texts of a record, without their units.
Readout_Texts Window_Values(std::int32_t count, std::int32_t range)
{
    Readout_Inputs inputs;
    inputs.adc_value = count;
    inputs.range_value = range;
    return Values_Of(Compute_Readouts(inputs).captions);
}

// Arms a triggered acquisition, triggers it with *TRG and sends the records
// after the trigger; FETCh? then answers the acquisition.
void Trigger_And_Send(Served_Log& served, Visa_Client& client, const std::vector<std::string>& records)
{
    // Every record sent before is read: only the ones sent below come after
    // the trigger.
    served.meter.Quiet();
    // The answer shows the trigger taken before any record is sent.
    ASSERT_EQ(client.Query("TRIG:SOUR BUS;:INIT;*TRG;:DATA:POIN?"), "0");
    for (const std::string& record : records)
        served.meter.Command("raw " + record + "\\r\\n");
}

TEST(Scpi_Log, PyvisaLimitTestOverASweepOfLevels)
{
    Served_Log served(Uncalibrated);
    Visa_Client client(served.port, "lf");
    client.Write("*CLS;:CALC:SCAL:FUNC DBM;STAT ON;:CALC:LIM:LOW -10.5;UPP -9.5;STAT ON");
    client.Write("STAT:QUES:ENAB 6144;*SRE 8");
    // dBm into 50 ohms on range 3.
    const struct {
        int count;
        const char* answer;
    } sweep[] = {
        {9000, "-11.99;72;2048"}, {10000, "-11.07;72;2048"}, {11317, "-10.00;0;0"},
        {12000, "-9.49;72;4096"}, {14000, "-8.15;72;4096"},  {11000, "-10.24;0;0"},
    };
    for (const auto& level : sweep) {
        served.Send_Record(client, level.count, 3);
        client.Query("STAT:QUES?");
        EXPECT_EQ(client.Query("READ?;*STB?;:STAT:QUES?"), level.answer) << level.count;
    }
    EXPECT_EQ(client.Query("CALC:LIM:FAIL?;:CALC:LIM:CLE;FAIL?"), "1;0");
    EXPECT_EQ(client.Query("SYST:ERR?"), "+0,\"No error\"");
}

TEST(Scpi_Log, PyvisaTenReadingTriggeredMeasurement)
{
    Served_Log served(Uncalibrated);
    Visa_Client client(served.port, "crlf");
    client.Write("*RST;:SAMP:COUN 10");
    std::vector<std::string> records;
    std::string expected;
    for (int i = 0; i < 10; ++i) {
        const int count = 10000 + 1000 * i;
        records.push_back(std::to_string(count) + ",3");
        expected += (i == 0 ? "" : ",") + Window_Values(count, 3).volts;
    }
    Trigger_And_Send(served, client, records);
    EXPECT_EQ(client.Query("*OPC?"), "1");
    EXPECT_EQ(client.Query("FETC?"), expected);
    EXPECT_EQ(client.Query("DATA:POIN?"), "10");
    const std::string block = client.Query("R?");
    EXPECT_EQ(block,
              "#" + std::to_string(std::to_string(expected.size()).size()) + std::to_string(expected.size()) +
                  expected);
    EXPECT_EQ(client.Query("DATA:POIN?;:SYST:ERR:COUN?"), "0;0");
}

TEST(Scpi_Log, PyvisaAveragedReadingIsTheWindowsConversionOfTheMeanCount)
{
    Served_Log served(Uncalibrated);
    Visa_Client client(served.port, "lf");
    // Sixteen counts whose mean is 19754.
    std::vector<std::string> records;
    for (int i = 0; i < 8; ++i) {
        records.push_back(std::to_string(19754 - 3 * i) + ",3");
        records.push_back(std::to_string(19754 + 3 * i) + ",3");
    }
    client.Write("SENS:AVER:COUN 16;:CALC:SCAL:FUNC DBV;STAT ON");
    Trigger_And_Send(served, client, records);
    EXPECT_EQ(client.Query("FETC?"), Window_Values(19754, 3).dbv);
    // With a 20 dB attenuator in front: ten times the volts, 20 dB more.
    client.Write("SENS:CORR:OFFS 20;:CALC:SCAL:STAT OFF");
    Trigger_And_Send(served, client, records);
    Readout_Inputs ten_times;
    ten_times.adc_value = 19754;
    ten_times.range_value = 4;
    EXPECT_EQ(client.Query("FETC?"), Format_Fixed(Volts_Of(ten_times), 5));
    client.Write("CALC:SCAL:STAT ON");
    Trigger_And_Send(served, client, records);
    const double dbv = std::stod(Window_Values(19754, 3).dbv) + 20;
    EXPECT_NEAR(std::stod(client.Query("FETC?")), dbv, 0.0051);
    // READ? of a steady level: the mean of the next sixteen.
    ASSERT_EQ(served.meter.Command("resume"), "ok resume");
    EXPECT_EQ(client.Query("*RST;:SENS:AVER:COUN 16;:READ?"), "0.12346");
    EXPECT_EQ(client.Query("SYST:ERR?"), "+0,\"No error\"");
}

TEST(Scpi_Log, PyvisaStatisticsAgreeWithTheReadingsTaken)
{
    Served_Log served(Uncalibrated);
    Visa_Client client(served.port, "lf");
    ASSERT_EQ(served.meter.Command("noise 40"), "ok noise");
    ASSERT_EQ(served.meter.Command("vary"), "ok vary");
    client.Write("CALC:SCAL:FUNC DBM;STAT ON;:CALC:AVER:STAT ON");
    std::vector<double> taken;
    for (int i = 0; i < 12; ++i)
        taken.push_back(std::stod(client.Query("READ?")));
    double sum = 0;
    for (const double value : taken)
        sum += value;
    const double mean = sum / static_cast<double>(taken.size());
    double squares = 0;
    for (const double value : taken)
        squares += (value - mean) * (value - mean);
    const double sdev = std::sqrt(squares / static_cast<double>(taken.size() - 1));
    const auto [lowest, highest] = std::minmax_element(taken.begin(), taken.end());
    EXPECT_NEAR(std::stod(client.Query("CALC:AVER:AVER?")), mean, 1e-9);
    EXPECT_NEAR(std::stod(client.Query("CALC:AVER:SDEV?")), sdev, 1e-9);
    EXPECT_EQ(std::stod(client.Query("CALC:AVER:MIN?")), *lowest);
    EXPECT_EQ(std::stod(client.Query("CALC:AVER:MAX?")), *highest);
    EXPECT_NEAR(std::stod(client.Query("CALC:AVER:PTP?")), *highest - *lowest, 1e-9);
    EXPECT_EQ(client.Query("CALC:AVER:COUN?"), "12");
    EXPECT_EQ(client.Query("SYST:ERR?"), "+0,\"No error\"");
}

TEST(Scpi_Log, PyvisaSeesTheMeterGoneInTheQuestionableStatus)
{
    Served_Log served(Uncalibrated);
    Visa_Client client(served.port, "lf");
    EXPECT_EQ(client.Query("STAT:QUES:ENAB 1536;*SRE 8;:STAT:QUES:COND?"), "0");
    served.meter.Stop();
    // Gone at once; silent once 3 s have passed.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    std::string condition;
    while (condition != "1536" && std::chrono::steady_clock::now() < deadline) {
        condition = client.Query("STAT:QUES:COND?");
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(condition, "1536") << "the meter gone and no reading for 3 s, within 20 s";
    EXPECT_EQ(client.Query("*STB?;:STAT:QUES?"), "72;1536");
}

TEST(Scpi_Log, MetricsSayTheLimitStateAndFailures)
{
    Temporary_Directory folder("oscarel-metrics-limits");
    Meter_Stand_In meter(folder / "meter", {"--fixed", "--count", "19753", "--range", "3", "--rate", "50"});
    const int port = Free_Loopback_Port();
    Child_Process log({OSCAREL_LOG, "--quiet", "--uncalibrated", "--limits", "-5:0", "--metrics", std::to_string(port),
                       meter.Path()});
    ASSERT_TRUE(log.Read_Line(20s));
    const std::string page = Run_Command({"curl", "-s", "http://127.0.0.1:" + std::to_string(port) + "/metrics"});
    EXPECT_NE(page.find("\noscarel_limit_state -1\n"), std::string::npos) << page;
    EXPECT_NE(page.find("\noscarel_limit_failures_total "), std::string::npos) << page;
}

}  // namespace
