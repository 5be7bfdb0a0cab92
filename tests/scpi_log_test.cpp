// oscarel-log as a network instrument: PyVISA and lxi-tools, clients nobody
// here wrote, read the window's texts for a table of records.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/number_text.h"
#include "measure/core/readouts.h"
#include "remote/core/instrument_identity.h"
#include "remote/core/onc_rpc.h"
#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/network_namespace.h"
#include "tests/support/prometheus_server.h"
#include "tests/support/stand_ins.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/text_lines.h"
#include "tests/support/visa_client.h"

namespace {

using namespace std::chrono_literals;

// The meter stand-in and oscarel-log serving SCPI on a free port.
// Its standard error goes to a file, read by Wait_For_Message.
class Served_Log {
public:
    explicit Served_Log(const std::string& settings, const std::vector<std::string>& options = {},
                        const Network_Namespace* inside = nullptr)
        : meter(folder / "meter", {"--fixed", "--count", "19753", "--range", "3", "--rate", "50"}),
          port(Free_Loopback_Port())
    {
        Write_File(folder / "settings.cfg", settings);
        std::vector<std::string> command = {"sh",
                                            "-c",
                                            "exec \"$@\" 2>>" + folder / "stderr",
                                            "sh",
                                            OSCAREL_LOG,
                                            "--quiet",
                                            "--settings",
                                            folder / "settings.cfg",
                                            "--scpi",
                                            "127.0.0.1:" + std::to_string(port)};
        command.insert(command.end(), options.begin(), options.end());
        command.push_back(meter.Path());
        log = std::make_unique<Child_Process>(inside ? inside->Inside(command) : command);
        // The log's first line: it reads the meter, so it serves.
        if (!log->Read_Line(20s))
            throw std::runtime_error("oscarel-log wrote no line: " + File_Bytes(folder / "stderr"));
    }

    // The first line of standard error that holds `text`.
    std::string Wait_For_Message(const std::string& text)
    {
        // Each look reads the file from its start, so a message written before the call counts,
        // and a second wait for the same text returns the same first line.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        for (;;) {
            for (const std::string& line : Lines_Of_Text(File_Bytes(folder / "stderr"))) {
                if (line.find(text) != std::string::npos)
                    return line;
            }
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("oscarel-log never said \"" + text + "\"");
            // Takes the log's output meanwhile, so that it does not pile up unread, and paces the
            // loop. At 50 records a second they are 20 ms apart, longer than this wait of 10 ms,
            // so the inner loop ends.
            while (log->Read_Line(10ms)) {}
        }
    }

    // Sets the record the meter sends and waits until the log serves it.
    void Send_Record(Visa_Client& client, int count, int range)
    {
        // Count and range change in two commands, so a record with the new count and the old range
        // can come in between. The search is therefore for both fields side by side.
        meter.Command("count " + std::to_string(count));
        meter.Command("range " + std::to_string(range));
        const std::string fields = "," + std::to_string(count) + "," + std::to_string(range) + ",";
        for (int tries = 0; tries < 200; ++tries) {
            // READ? waits for the next reading before the record is fetched in the same message.
            // The outer commas keep a count of 1000 from matching inside 11000.
            if (client.Query("READ?;:FETC:REC?").find(fields) != std::string::npos)
                return;
        }
        throw std::runtime_error("the log never served the record" + fields);
    }

    // The order of the members matters: the meter's path lies in the folder, so the folder is made
    // first, and the log is destroyed before the meter and the folder it uses.
    Temporary_Directory folder{"oscarel-scpi-log"};
    Meter_Stand_In meter;
    const int port;
    std::unique_ptr<Child_Process> log;
};

// It differs from Calibrated in the first and third lines, which there hold the slope and the
// range the slope belongs to.
const std::string Uncalibrated = "0\n0\n0\n\n\n0\n0\n";
// 0.0625 per count on range 3: 16000 reads 1.00000 V there.
const std::string Calibrated = "0.0625\n0\n3\n\n\n0\n0\n";

// Texts without units. The two dBm columns are the same voltage into 50 and 600 ohms, 10 *
// log10(600 / 50) = 10.79 dB apart: -5.16 and -15.95.
struct Expected_Reading {
    int count, range;
    const char* volts;
    const char* dbv;
    const char* dbm_50;
    const char* dbm_600;
};

// One session serves the whole table and its scaling carries over from query to query, so the
// order counts: the 600 ohms set for one query still hold for the dBr query after it. *RST at the
// start of a row brings back volts and 50 ohms. The last query finds errors the others queued.
void Expect_Readings(Served_Log& served, Visa_Client& client, const std::vector<Expected_Reading>& table)
{
    for (const Expected_Reading& want : table) {
        served.Send_Record(client, want.count, want.range);
        const std::string record = std::to_string(want.count) + "," + std::to_string(want.range);
        EXPECT_EQ(client.Query("*RST;:FETC?"), want.volts) << record;
        // A header without a leading colon continues at the level of the one before, so FUNC here
        // is CALC:SCAL:FUNC; the colon of :FETC? goes back to the root.
        EXPECT_EQ(client.Query("CALC:SCAL:STAT ON;FUNC DBV;:FETC?"), want.dbv) << record;
        EXPECT_EQ(client.Query("CALC:SCAL:FUNC DBM;:FETC?"), want.dbm_50) << record;
        EXPECT_EQ(client.Query("CALC:SCAL:DBM:REF 600;:FETC?"), want.dbm_600) << record;
        // dBr against a zero of 0 dBm is the dBm text.
        EXPECT_EQ(client.Query("CALC:SCAL:FUNC DB;:FETC?"), want.dbm_600) << record;
        EXPECT_EQ(client.Query("MEAS?"), want.volts) << record;
    }
    EXPECT_EQ(client.Query("SYST:ERR?"), "+0,\"No error\"");
}

// Count 0 gives minus infinity in dB. Count -1000 has no dBV, but dBm goes by the square of the
// voltage and stays a number.
const std::vector<Expected_Reading> Uncalibrated_Table = {
    {19753, 3, "0.12346", "-18.17", "-5.16", "-15.95"},
    {32767, 4, "2.0480", "+6.23", "+19.24", "+8.45"},
    {12345, 0, "0.00007716", "-82.25", "-69.24", "-80.03"},
    {12345, 9, "77158.60", "+97.75", "+110.76", "+99.97"},
    {0, 4, "0.0000", "-Inf", "-Inf", "-Inf"},
    {-1000, 4, "-0.0625", "+Nan", "-11.07", "-21.86"},
};

// What a test sequencer checks besides the readings, over any protocol.
void Expect_Status_And_Errors(Visa_Client& client)
{
    // Both masks are 32: the command error bit of the event register and, in the status byte, the
    // summary of that register. BOGUS is a command error, the refused 51 ohms an execution error.
    // The status byte is then 4 for the queued errors, 32 for the summary and 64 for the service
    // request, 100 in all.
    client.Write("*CLS;*ESE 32;*SRE 32;BOGUS;CALC:SCAL:DBM:REF 51");
    // An error queued, an enabled command error, and the summary of both.
    EXPECT_EQ(client.Query("*STB?"), "100");
    // 32 for the command error and 16 for the execution error. Reading the register clears it,
    // which together with the error queries below brings the status byte back to 0.
    EXPECT_EQ(client.Query("*ESR?"), "48");
    EXPECT_EQ(client.Query("SYST:ERR?"), "-113,\"Undefined header\"");
    EXPECT_EQ(client.Query("SYST:ERR?"), "-224,\"Illegal parameter value\"");
    EXPECT_EQ(client.Query("SYST:ERR?"), "+0,\"No error\"");
    EXPECT_EQ(client.Query("*STB?"), "0");
    client.Write("*OPC");
    EXPECT_EQ(client.Query("*ESR?;*OPC?"), "1;1");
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
    // 16000 * 0.0625 is 1000 mV on range 3, and ten times that on range 4. 1 V into 50 ohms is 20
    // mW, or +13.01 dBm; into 600 ohms it is 1.67 mW, or +2.22 dBm.
    Expect_Readings(served, client,
                    {
                        {16000, 3, "1.00000", "+0.00", "+13.01", "+2.22"},
                        {16000, 4, "10.0000", "+20.00", "+33.01", "+22.22"},
                    });
}

TEST(Scpi_Log, ScalingStartsFromTheLogsImpedanceAndZero)
{
    // The impedance and zero of the command line are those a new session starts with. At 600 ohms
    // this count reads -15.95 dBm, so against a zero of -15.95 it is +0.00 dBr.
    Served_Log served(Uncalibrated, {"--impedance", "600", "--zero", "-15.95"});
    Visa_Client client(served.port, "lf");
    served.Send_Record(client, 19753, 3);
    EXPECT_EQ(client.Query("CALC:SCAL:DBM:REF?;:CALC:SCAL:STAT ON;FUNC DB;:FETC?"), "600;+0.00");
    // rfind from position 0 tests for a prefix; the rest of the record holds its time, which
    // differs from run to run.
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
    // A comma would add a field to the *IDN? answer, and a semicolon would look like the border to
    // another answer. The name is also announced over mDNS, where a DNS label holds at most 63
    // bytes, so 64 is the first length too many.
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
    Expect_Status_And_Errors(client);
}

// A query that finds no fresh reading adds nothing to the reply, so a message of a failed FETC?
// and SYST:ERR? is answered by this text alone. The comparisons below rely on that.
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
    // 16 is the measuring bit of the operation condition: set while records arrive, 0 further down
    // once the reading is stale.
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
    // Taking a stale reading as the zero has to fail in the same way and leave the reference at
    // its old value, 0.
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
    // Done before the rate is lowered, because each try in Send_Record waits for a reading: 20 ms
    // at 50 records a second, but 2.5 s at 0.4.
    served.Send_Record(patient, 19753, 3);
    served.meter.Command("rate 0.4");
    for (int round = 0; round < 2; ++round) {
        // Just after a record, the next is 2.5 s away.
        patient.Query("SYST:TIM 5;:READ?");
        // The log has to give up before the client's 2 s are over and queue the error read below.
        // An answer sent late would be taken as the reply to *IDN?, and later answers would stay
        // one query behind.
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
    // The measuring bit 16 passes the operation enable and reaches bit 7 of the status byte, for
    // which *SRE 128 requests service: 128 + 64 = 192. The questionable bits are enabled too, but
    // with none set they do not add their 8.
    client.Write("STAT:OPER:ENAB 16;:STAT:QUES:ENAB 32767;*SRE 128");
    EXPECT_EQ(client.Query("STAT:OPER:ENAB?;:STAT:QUES:ENAB?;*SRE?;*STB?"), "16;32767;128;192");
    // The path stays at CALC:SCAL:DBM after the command, so REF? is enough. MIN and MAX ask for
    // the limits of the parameter and leave the 600 in force, as the -15.95 of the next query
    // shows.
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
    // Holds its SCPI port for the rest of the test, so the next run cannot listen there. That is
    // status 10, while the malformed port 5025x further down is a usage error, status 2.
    Served_Log first(Uncalibrated);
    int status = -1;
    Run_Command({OSCAREL_LOG, "--uncalibrated", "--scpi", std::to_string(first.port), meter.Path()}, &status);
    EXPECT_EQ(status, 10);
    // The top-level domain .invalid is reserved and has no hosts, so the lookup fails on whatever
    // network the test runs.
    Run_Command({OSCAREL_LOG, "--uncalibrated", "--metrics", "no.such.host.invalid:80", meter.Path()}, &status);
    EXPECT_EQ(status, 10);
    Run_Command({OSCAREL_LOG, "--uncalibrated", "--scpi", "5025x", meter.Path()}, &status);
    EXPECT_EQ(status, 2);
}

// A connection that sends `bytes` and then nothing, from `from` (another
// address of the loopback stands for another machine).
int Stalled_Connection(int port, const std::string& bytes, const char* from = "127.0.0.1")
{
    // Close-on-exec keeps programs started later, such as lxi, from inheriting the socket and
    // holding the connection open after the test has closed it.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    inet_pton(AF_INET, from, &source.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0)
        throw std::runtime_error(std::string("cannot connect from ") + from);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
    // With MSG_NOSIGNAL a connection the log has already dropped gives an error return instead of
    // a SIGPIPE that would end the test program. The caller owns the descriptor and closes it.
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    return fd;
}

// A connection that sends half a request and then nothing.
int Stalled_Http_Client(int port)
{
    // The blank line that ends HTTP headers is left out, so the request stays incomplete.
    return Stalled_Connection(port, "GET /metrics HTTP/1.1\r\nHost: x\r\n");
}

TEST(Scpi_Log, ForgottenConnectionsNeverLockANewClientOut)
{
    Served_Log served(Uncalibrated);
    // Every place taken by a client that went away without closing, half of
    // them in the middle of a line.
    std::vector<int> forgotten;
    for (int i = 0; i < 64; ++i)
        forgotten.push_back(Stalled_Connection(served.port, i % 2 == 0 ? "*IDN?\n" : "*ID"));
    // lxi, as a person at another bench would try: once they have been idle
    // a while, it gets in.
    std::string identity;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (identity.empty() && std::chrono::steady_clock::now() < deadline) {
        int status = -1;
        identity =
            Run_Command({"lxi", "scpi", "-r", "-a", "127.0.0.1", "-p", std::to_string(served.port), "*IDN?"}, &status);
        if (status != 0)
            identity.clear();
    }
    EXPECT_EQ(identity, std::string("Oscarel,8920A,0,") + OSCAREL_VERSION_TEXT + "\n");
    // Closed after the check, since closing them earlier would free places by itself and prove
    // nothing about the log.
    for (const int fd : forgotten)
        close(fd);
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
        stalled.push_back(Stalled_Http_Client(port));
    // A hundred more lines come while every place is taken...
    for (int line = 0; line < 100; ++line)
        ASSERT_TRUE(log.Read_Line(5s)) << "the log stopped at line " << line << " with stalled clients";
    // ...and once the stalled clients are dropped the page is served again.
    std::optional<std::string> served;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // After each fetch the waiting output lines are taken without any wait, so the log is not held
    // up by output nobody reads.
    while (!served && std::chrono::steady_clock::now() < deadline) {
        served = Http_Get(page);
        while (log.Read_Line(0ms)) {}
    }
    EXPECT_TRUE(served && served->find("oscarel_records_total") != std::string::npos)
        << "the page was never served again";
    for (const int fd : stalled)
        close(fd);
}

TEST(Scpi_Log, ScrapesGetThroughWhileSlowClientsTrickleTheirHeaders)
{
    Temporary_Directory folder("oscarel-metrics-slow");
    Meter_Stand_In meter(folder / "meter", {"--rate", "50"});
    const int port = Free_Loopback_Port();
    Child_Process log({OSCAREL_LOG, "--quiet", "--uncalibrated", "--metrics", std::to_string(port), meter.Path()});
    ASSERT_TRUE(log.Read_Line(20s));
    // Eighty connections from another machine, each sending one header
    // line now and then and never the end of its headers.
    std::vector<int> slow;
    for (int i = 0; i < 80; ++i)
        slow.push_back(Stalled_Connection(port, "GET /metrics HTTP/1.1\r\n", "127.0.0.2"));
    std::atomic<bool> done{false};
    // A header line about every two seconds keeps the connections from looking idle, so a limit on
    // silence alone would not drop them. The pause is cut into pieces of 100 ms so that the join
    // below does not take long.
    std::thread trickle([&] {
        while (!done) {
            for (const int fd : slow)
                send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
            for (int i = 0; i < 20 && !done; ++i)
                std::this_thread::sleep_for(100ms);
        }
    });
    const std::string page = "http://127.0.0.1:" + std::to_string(port) + "/metrics";
    // The checks in this loop are EXPECT and not ASSERT: an assertion would return with the thread
    // still joinable, and destroying such a std::thread ends the program.
    for (int scrape = 0; scrape < 5; ++scrape) {
        const auto served = Http_Get(page);
        EXPECT_TRUE(served && served->find("oscarel_records_total") != std::string::npos)
            << "scrape " << scrape << " failed while slow clients held on";
    }
    // The thread must have ended before the descriptors are closed; otherwise it could write to a
    // number that has since been given to another file or socket.
    done = true;
    trickle.join();
    for (const int fd : slow)
        close(fd);
}

TEST(Scpi_Log, PrometheusScrapesTheLogsReadings)
{
    Temporary_Directory folder("oscarel-metrics-log");
    Meter_Stand_In meter(folder / "meter", {"--fixed", "--count", "19753", "--range", "3", "--rate", "50"});
    const std::string target = "127.0.0.1:" + std::to_string(Free_Loopback_Port());
    Child_Process log({OSCAREL_LOG, "--quiet", "--uncalibrated", "--impedance", "600", "--name", "bench 7", "--serial",
                       "A42", "--metrics", target, meter.Path()});
    ASSERT_TRUE(log.Read_Line(20s));
    Prometheus_Server prometheus(folder.Path(), target);
    EXPECT_EQ(prometheus.Value_Once("oscarel_reading_dbm", "-15.95"), "-15.95");
    EXPECT_EQ(prometheus.Value_Once("oscarel_dbm_impedance_ohms", "600"), "600");
    EXPECT_EQ(prometheus.Value_Once("oscarel_calibrated", "0"), "0");
    EXPECT_EQ(prometheus.Value_Once("oscarel_meter_present", "1"), "1");
    EXPECT_EQ(prometheus.Value_Once("oscarel_acquisition_running", "1"), "1");
    // With bool a PromQL comparison answers 1 or 0; without it a false comparison would give no
    // sample at all.
    EXPECT_EQ(prometheus.Value_Once("oscarel_reading_age_seconds < bool 3", "1"), "1");
    // What a dashboard shows beside the readings.
    EXPECT_EQ(prometheus.Value_Once("oscarel_info{name=\"bench 7\",serial=\"A42\",version=\"" +
                                        std::string(OSCAREL_VERSION_TEXT) + "\",device=\"" + meter.Path() + "\"}",
                                    "1"),
              "1");
    // Thresholds instead of values, as these differ from run to run. The start time is Unix time
    // in seconds and not an age, and three open descriptors are what the standard streams alone
    // take.
    for (const char* present :
         {"process_start_time_seconds > bool 1.7e9", "process_resident_memory_bytes > bool 0",
          "process_cpu_seconds_total >= bool 0", "process_open_fds > bool 2", "oscarel_lines_written_total > bool 0"})
        EXPECT_EQ(prometheus.Value_Once(present, "1"), "1") << present;
    EXPECT_EQ(prometheus.Value_Once("oscarel_records_dropped_total", "0"), "0");
    EXPECT_EQ(prometheus.Value_Once("oscarel_meter_gone_total", "0"), "0");

    // The meter falls silent: it is not there, and its reading ages.
    meter.Command("silent");
    EXPECT_EQ(prometheus.Value_Once("oscarel_meter_present", "0"), "0");
    EXPECT_EQ(prometheus.Value_Once("oscarel_acquisition_running", "0"), "0");
    EXPECT_EQ(prometheus.Value_Once("oscarel_reading_age_seconds > bool 3", "1"), "1");
    meter.Command("resume");
    EXPECT_EQ(prometheus.Value_Once("oscarel_meter_present", "1"), "1");

    // The meter goes away and comes back: the page says so and counts it.
    meter.Stop();
    EXPECT_EQ(prometheus.Value_Once("oscarel_meter_present", "0"), "0");
    EXPECT_EQ(prometheus.Value_Once("oscarel_meter_gone_total", "1"), "1");
    Meter_Stand_In again(folder / "meter", {"--rate", "50"});
    EXPECT_EQ(prometheus.Value_Once("oscarel_meter_back_total", "1"), "1");
    EXPECT_EQ(prometheus.Value_Once("oscarel_acquisition_running", "1"), "1");
}

// The VXI-11 core channel's address, from the line the log says at start.
int Vxi11_Port(Served_Log& served)
{
    // The closing parenthesis tells this line from HiSLIP's, which says "HiSLIP listening on". The
    // port follows the last colon, and stoi stops at the first character that is not a digit.
    const std::string line = served.Wait_For_Message(") listening on ");
    return std::stoi(line.substr(line.rfind(':') + 1));
}

void Expect_Vxi11_Client(Served_Log& served, Visa_Client& client, const Network_Namespace& inside)
{
    Expect_Readings(served, client, Uncalibrated_Table);
    Expect_Status_And_Errors(client);
    EXPECT_EQ(client.Query("*IDN?"), std::string("Oscarel,8920A,0,") + OSCAREL_VERSION_TEXT);
    // An answer nobody reads is dropped by a device clear, and a read with
    // nothing asked times out.
    client.Write("*IDN?");
    // The words clear and read belong to the test client, not to SCPI: one does a device clear,
    // the other reads without asking. If the clear had not dropped the *IDN? answer, the read
    // would return it.
    EXPECT_EQ(client.Query("clear"), "cleared");
    EXPECT_EQ(client.Query("read"), "timeout");
    EXPECT_EQ(client.Query("SYST:ERR?"), "+0,\"No error\"");
    // The same reading, the same answer over the raw socket.
    Visa_Client raw("TCPIP0::127.0.0.1::" + std::to_string(served.port) + "::SOCKET", "lf", inside.Inside({}));
    // The raw session is new and starts in volts, while the VXI-11 client still has the scaling of
    // the checks above, so it needs *RST to start alike.
    EXPECT_EQ(raw.Query("FETC?;:CALC:SCAL:STAT ON;FUNC DBV;:FETC?"),
              client.Query("*RST;FETC?;:CALC:SCAL:STAT ON;FUNC DBV;:FETC?"));
    const std::string lxi = inside.Run({"lxi", "scpi", "-a", "127.0.0.1", "*IDN?"});
    EXPECT_EQ(lxi, std::string("Oscarel,8920A,0,") + OSCAREL_VERSION_TEXT + "\n");
    // 395183 is 0x0607AF, the program number of the VXI-11 core channel, listed with version 1 and
    // the port the log reported. The spaces are those of rpcinfo's columns.
    EXPECT_NE(
        inside.Run({"rpcinfo", "-p", "127.0.0.1"}).find("395183    1   tcp  " + std::to_string(Vxi11_Port(served))),
        std::string::npos);
}

TEST(Scpi_Log, PyvisaOverVxi11WithTheLogsOwnPortmapper)
{
    const Network_Namespace inside("vxi11-own");
    Served_Log served(Uncalibrated, {"--vxi11"}, &inside);
    EXPECT_NE(served.Wait_For_Message("VXI-11 (").find("its own portmapper"), std::string::npos);
    served.Wait_For_Message("VISA resource TCPIP0::127.0.0.1::INSTR");
    Visa_Client client("TCPIP0::127.0.0.1::INSTR", "crlf", inside.Inside({}));
    Expect_Vxi11_Client(served, client, inside);
}

TEST(Scpi_Log, PyvisaOverVxi11RegisteredWithRpcbind)
{
    Network_Namespace inside("vxi11-rpcbind");
    // Has to run before the log, which settles at its start whether it registers here or answers
    // as its own portmapper.
    inside.Start_Rpcbind();
    Served_Log served(Uncalibrated, {"--vxi11"}, &inside);
    EXPECT_NE(served.Wait_For_Message("VXI-11 (").find("registered with rpcbind"), std::string::npos);
    {
        Visa_Client client("TCPIP0::127.0.0.1::INSTR", "lf", inside.Inside({}));
        Expect_Vxi11_Client(served, client, inside);
    }
    // Ended by SIGTERM, the log takes its registration back.
    served.log->Terminate();
    EXPECT_EQ(inside.Run({"rpcinfo", "-p", "127.0.0.1"}).find("395183"), std::string::npos);
}

TEST(Scpi_Log, LxiDiscoverFindsTheLogByBroadcast)
{
    const Network_Namespace inside("vxi11-discover", true);
    // A broadcast does not reach a service bound to the loopback, hence 0.0.0.0. The address is
    // joined with = because --vxi11 can also stand alone, with the next word being something else.
    Served_Log served(Uncalibrated, {"--vxi11=0.0.0.0"}, &inside);
    served.Wait_For_Message("VXI-11 (");
    const std::string found = inside.Run({"lxi", "discover", "-t", "2"});
    EXPECT_NE(found.find("Oscarel,8920A,0,"), std::string::npos) << found;
}

TEST(Scpi_Log, WithoutRpcbindOrPort111TheLogSaysBothWaysOut)
{
    const Network_Namespace inside("vxi11-refused");
    Temporary_Directory folder("oscarel-vxi11-refused");
    Meter_Stand_In meter(folder / "meter");
    // In the command below the word after the script becomes $0, the log's path, and standard
    // error is joined to the output so that both hints are found in one text. With neither rpcbind
    // nor port 111 the service cannot start, which is status 10 again.
    int status = -1;
    // Root without the right to bind ports below 1024.
    const std::string said =
        inside.Run({"setpriv", "--bounding-set=-net_bind_service", "--inh-caps=-net_bind_service", "sh", "-c",
                    std::string("exec \"$0\" --uncalibrated --vxi11 ") + meter.Path() + " 2>&1", OSCAREL_LOG},
                   &status);
    EXPECT_EQ(status, 10) << said;
    EXPECT_NE(said.find("start rpcbind"), std::string::npos) << said;
    EXPECT_NE(said.find("the right to bind port 111"), std::string::npos) << said;
}

// A connection to the VXI-11 core channel that speaks RPC by hand.
class Rpc_Peer {
public:
    // Owns its socket. The destructor closes it, so the tests end a scope to make a client vanish
    // without a farewell.
    Rpc_Peer(const Network_Namespace& inside, int port) : fd_(inside.Connect_Loopback(port)) {}
    ~Rpc_Peer() { close(fd_); }
    void Send(const std::string& bytes) { send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // The results of the reply to a call, or nothing once the log closed the connection.
    std::optional<std::string> Call(std::uint32_t procedure, const std::string& arguments)
    {
        // Each call has a new transaction id, against which Parse_Rpc_Reply checks the reply.
        // 0x0607AF is the core channel's program, here in version 1.
        Send(Record_Marked(Rpc_Call_Message(++xid_, 0x0607AF, 1, procedure, arguments)));
        Record_Reader records(1 << 20);
        std::string reply;
        char chunk[4096];
        // A reply can arrive in pieces, so bytes are fed to the reader until it has a whole
        // message. The end of the connection or an error before that gives nothing.
        while (records.Next(reply) != Record_Reader::Outcome::Message) {
            const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0)
                return std::nullopt;
            records.Feed(chunk, static_cast<std::size_t>(n));
        }
        Xdr_Reader results;
        if (!Parse_Rpc_Reply(reply, xid_, results))
            return "not accepted";
        return std::string(results.Rest());
    }
    // The error code and link of a create_link.
    std::pair<std::uint32_t, std::uint32_t> Create_Link()
    {
        // Procedure 10 is create_link, with a client id, no lock wanted, a lock timeout of 0 and
        // the device name. The results begin with the error code and the link id; the rest is left
        // unread.
        const std::string results = Call(10, Xdr_Writer().U32(1).U32(0).U32(0).Opaque("inst0").Bytes()).value_or("");
        Xdr_Reader reader(results);
        const std::uint32_t error = reader.U32();
        return {error, reader.U32()};
    }
    bool Closed()
    {
        char byte;
        return recv(fd_, &byte, 1, 0) == 0;
    }

private:
    int fd_ = -1;
    std::uint32_t xid_ = 0;
};

TEST(Scpi_Log, BadVxi11InputIsRefusedInOneLineAndTheReadingsGoOn)
{
    const Network_Namespace inside("vxi11-bad");
    Served_Log served(Uncalibrated, {"--vxi11"}, &inside);
    const int port = Vxi11_Port(served);
    {
        Rpc_Peer not_rpc(inside, port);
        // Read as a record mark, the four bytes *IDN would announce 709444686 bytes, so the log
        // has to refuse at the start instead of waiting for them.
        not_rpc.Send("*IDN?\n");
        EXPECT_TRUE(not_rpc.Closed());
        served.Wait_For_Message("not ONC RPC");
    }
    {
        Rpc_Peer too_long(inside, port);
        // The top bit marks the last fragment and the other bits give its length, 2 << 20 =
        // 2097152. Just 4096 bytes follow, so the refusal has to come from the announced length.
        too_long.Send(Xdr_Writer().U32(0x80000000U | (2U << 20)).Bytes() + std::string(4096, 'x'));
        EXPECT_TRUE(too_long.Closed());
        served.Wait_For_Message("it sent a record of 2097152 bytes");
    }
    {
        Rpc_Peer garbage(inside, port);
        // A call to create_link whose arguments stop short.
        EXPECT_EQ(garbage.Call(10, Xdr_Writer().U32(1).Bytes()), "not accepted");
        served.Wait_For_Message("arguments cannot be read");
    }
    {
        Rpc_Peer greedy(inside, port);
        // Takes the places the log has for links. The 65th is refused by an error code in a normal
        // reply, not by closing the connection.
        for (int link = 0; link < 64; ++link)
            ASSERT_EQ(greedy.Create_Link().first, 0u) << "link " << link;
        EXPECT_EQ(greedy.Create_Link().first, 9u);  // out of resources
        served.Wait_For_Message("already serving 64 links");
        // Gone without destroying them: the links go with the connection.
    }
    served.Wait_For_Message("went without destroying its link");
    // If the links of the connection just closed were still counted, this client could not get one
    // of its own.
    Visa_Client client("TCPIP0::127.0.0.1::INSTR", "lf", inside.Inside({}));
    EXPECT_EQ(client.Query("READ?"), "0.12346");
    Rpc_Peer later(inside, port);
    // Of the procedures called below, 23 destroys a link, 18 locks the device and 19 unlocks it.
    // They answer 0 for success, 4 for an unknown link and 12 for a lock this link does not hold.
    const auto [error, link] = later.Create_Link();
    EXPECT_EQ(error, 0u);
    // A link that is not one, and an unlock of a lock not held.
    EXPECT_EQ(later.Call(23, Xdr_Writer().U32(link + 1000).Bytes()), Xdr_Writer().U32(4).Bytes());
    EXPECT_EQ(later.Call(19, Xdr_Writer().U32(link).Bytes()), Xdr_Writer().U32(12).Bytes());
    // Locked by this link, the device is refused to another without waiting.
    EXPECT_EQ(later.Call(18, Xdr_Writer().U32(link).U32(0).U32(0).Bytes()), Xdr_Writer().U32(0).Bytes());
    EXPECT_EQ(client.Query("*IDN?"), "timeout");
    EXPECT_EQ(later.Call(19, Xdr_Writer().U32(link).Bytes()), Xdr_Writer().U32(0).Bytes());
    EXPECT_EQ(later.Call(23, Xdr_Writer().U32(link).Bytes()), Xdr_Writer().U32(0).Bytes());
}

// PyVISA of Debian 13, which speaks HiSLIP, run inside the namespace.
std::vector<std::string> Hislip_Client_Prefix(const Network_Namespace& inside)
{
    return inside.Inside({"env", "PYTHONPATH=" OSCAREL_HISLIP_PYTHONPATH});
}

TEST(Scpi_Log, PyvisaOverHislipWithTwoSessionsAtOnce)
{
    const Network_Namespace inside("hislip");
    // 4880 is HiSLIP's usual port, so the resource name needs no number; on another port it does,
    // as in hislip0,4882.
    Served_Log served(Uncalibrated, {"--hislip", "4880"}, &inside);
    served.Wait_For_Message("VISA resource TCPIP0::127.0.0.1::hislip0::INSTR");
    Visa_Client client("TCPIP0::127.0.0.1::hislip0::INSTR", "lf", Hislip_Client_Prefix(inside));
    Expect_Readings(served, client, Uncalibrated_Table);
    Expect_Status_And_Errors(client);
    EXPECT_EQ(client.Query("*IDN?"), std::string("Oscarel,8920A,0,") + OSCAREL_VERSION_TEXT);
    EXPECT_EQ(client.Query("clear"), "cleared");
    EXPECT_EQ(client.Query("SYST:ERR?"), "+0,\"No error\"");
    // A second session has a scaling of its own, and the same reading gives
    // the same answer as over the raw socket.
    served.Send_Record(client, 19753, 3);
    // Opened before the first session switches to dBV, so a scaling shared between the two would
    // show in its answers.
    Visa_Client second("TCPIP0::127.0.0.1::hislip0::INSTR", "crlf", Hislip_Client_Prefix(inside));
    Visa_Client raw("TCPIP0::127.0.0.1::" + std::to_string(served.port) + "::SOCKET", "lf", inside.Inside({}));
    EXPECT_EQ(client.Query("*RST;:CALC:SCAL:STAT ON;FUNC DBV;:FETC?"), "-18.17");
    EXPECT_EQ(second.Query("CALC:SCAL:STAT?;:FETC?"), raw.Query("CALC:SCAL:STAT?;:FETC?"));
    EXPECT_EQ(second.Query("FETC?"), "0.12346");
    EXPECT_EQ(client.Query("SYST:ERR?"), "+0,\"No error\"");
}

// One channel of a HiSLIP session spoken by hand.
class Hislip_Peer {
public:
    // A type of -1 also stands for a header without the HS mark and for a payload cut short; the
    // other fields are then not to be relied on.
    struct Message {
        int type = -1;  // -1: the connection closed
        int control = 0;
        std::uint32_t parameter = 0;
        std::string payload;
    };
    Hislip_Peer(const Network_Namespace& inside, int port) : fd_(inside.Connect_Loopback(port)) {}
    ~Hislip_Peer() { close(fd_); }
    void Send_Raw(const std::string& bytes) { send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // The 16 bytes of the header are HS, type, control, a 32-bit parameter and a 64-bit length,
    // high half first. The default claimed_length, all bits set, means the size of the payload;
    // another value is written as it stands, so header and payload can disagree.
    void Send(int type, int control, std::uint32_t parameter, const std::string& payload = "",
              std::uint64_t claimed_length = ~std::uint64_t{0})
    {
        const std::uint64_t length = claimed_length == ~std::uint64_t{0} ? payload.size() : claimed_length;
        std::string header = {'H', 'S', static_cast<char>(type), static_cast<char>(control)};
        header += Xdr_Writer()
                      .U32(parameter)
                      .U32(static_cast<std::uint32_t>(length >> 32))
                      .U32(static_cast<std::uint32_t>(length))
                      .Bytes();
        Send_Raw(header + payload);
    }
    Message Receive()
    {
        Message message;
        std::string header;
        if (!Receive_Bytes(16, header) || header.compare(0, 2, "HS") != 0)
            return message;
        Xdr_Reader reader(std::string_view(header).substr(4));
        message.parameter = reader.U32();
        const std::uint64_t length = std::uint64_t{reader.U32()} << 32 | reader.U32();
        if (!Receive_Bytes(static_cast<std::size_t>(length), message.payload))
            return message;
        // Set last, after the whole payload is in, so that a cut message keeps its -1. The casts
        // keep codes from 128 up from turning negative.
        message.type = static_cast<unsigned char>(header[2]);
        message.control = static_cast<unsigned char>(header[3]);
        return message;
    }
    // A whole session: this channel synchronous, `async` its asynchronous one.
    static std::uint32_t Open_Session(Hislip_Peer& sync, Hislip_Peer& async)
    {
        // Message 0 is Initialize, with protocol version 1.0 in the upper half of the parameter
        // and a vendor id in the lower. The response carries the session id in its lower half, by
        // which message 17 joins the second connection to the session. Both responses are read, so
        // later calls of Receive get the answers to their own messages.
        sync.Send(0, 0, 0x01000000U | 'x' << 8 | 'x', "hislip0");
        const Message response = sync.Receive();
        async.Send(17, 0, response.parameter & 0xFFFFU);
        async.Receive();
        return response.parameter & 0xFFFFU;
    }

private:
    bool Receive_Bytes(std::size_t count, std::string& into)
    {
        into.resize(count);
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = recv(fd_, into.data() + got, count - got, 0);
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }
    int fd_ = -1;
};

TEST(Scpi_Log, HislipStatusLocksAndBadInput)
{
    const Network_Namespace inside("hislip-bad");
    Served_Log served(Uncalibrated, {"--hislip", "0"}, &inside);
    const std::string line = served.Wait_For_Message("HiSLIP listening on ");
    const int port = std::stoi(line.substr(line.rfind(':') + 1));
    Hislip_Peer sync(inside, port);
    Hislip_Peer async(inside, port);
    Hislip_Peer::Open_Session(sync, async);
    // A query's answer carries the id of the message that asked.
    sync.Send(7, 0, 0xFFFFFF00U, "*IDN?\n");
    // 7 is DataEnd, the last part of a message, in both directions. HiSLIP's message ids start at
    // 0xFFFFFF00 and go up by 2, as the sends below do.
    const Hislip_Peer::Message answer = sync.Receive();
    EXPECT_EQ(answer.type, 7);
    EXPECT_EQ(answer.parameter, 0xFFFFFF00U);
    EXPECT_EQ(answer.payload, std::string("Oscarel,8920A,0,") + OSCAREL_VERSION_TEXT + "\n");
    // The status byte: an error is queued.
    sync.Send(7, 0, 0xFFFFFF02U, "BOGUS;*OPC?\n");
    EXPECT_EQ(sync.Receive().payload, "1\n");
    // 21 asks for the status on the asynchronous channel, and 22 brings the status byte as its
    // control code. The 4 is the error queue bit, for BOGUS; the answer to *OPC? has been read, so
    // no other bit is set.
    async.Send(21, 0, 0xFFFFFF04U);
    const Hislip_Peer::Message status = async.Receive();
    EXPECT_EQ(status.type, 22);
    EXPECT_EQ(status.control, 4);
    // The largest message, and device clear in its two steps.
    async.Send(15, 0, 0, Xdr_Writer().U32(0).U32(1 << 20).Bytes());
    // The client offers 1 MiB and the log answers with its own limit of 65536 bytes, which the
    // oversized message further down exceeds by 1 KiB.
    EXPECT_EQ(async.Receive().payload, Xdr_Writer().U32(0).U32(64 * 1024).Bytes());
    // The clear is asked for on the asynchronous channel, 19 answered by 23, and then completed on
    // the synchronous one, 8 answered by 9.
    async.Send(19, 0, 0);
    EXPECT_EQ(async.Receive().type, 23);
    sync.Send(8, 0, 0);
    EXPECT_EQ(sync.Receive().type, 9);
    // A message type the channel does not take is an Error; the session goes on.
    sync.Send(99, 0, 0);
    const Hislip_Peer::Message error = sync.Receive();
    EXPECT_EQ(error.type, 3);
    EXPECT_EQ(error.control, 1);
    served.Wait_For_Message("message of type 99");
    // Too long a message is an Error too, and read past.
    sync.Send(7, 0, 0xFFFFFF06U, std::string(65 * 1024, 'x'));
    EXPECT_EQ(sync.Receive().control, 4);
    // The device clear has not emptied the error queue: the -113 of BOGUS is still first, and the
    // overrun follows it. That an answer comes at all shows the long payload was consumed, since
    // its remains would otherwise be taken for a header.
    sync.Send(7, 0, 0xFFFFFF08U, "SYST:ERR?;ERR?\n");
    EXPECT_EQ(sync.Receive().payload, "-113,\"Undefined header\";-363,\"Input buffer overrun\"\n");

    // The lock: granted to the first session, refused to a second.
    Hislip_Peer other_sync(inside, port);
    Hislip_Peer other_async(inside, port);
    Hislip_Peer::Open_Session(other_sync, other_async);
    // 4 is AsyncLock: control 1 asks for the lock, with the milliseconds to wait as the parameter,
    // and control 0 gives it back. The answers are 1 for done, 0 for not granted and 3 for a
    // release by a session that holds no lock.
    async.Send(4, 1, 0);
    EXPECT_EQ(async.Receive().control, 1);
    other_async.Send(4, 1, 100);
    EXPECT_EQ(other_async.Receive().control, 0);
    other_async.Send(4, 0, 0);
    EXPECT_EQ(other_async.Receive().control, 3);
    async.Send(4, 0, 0);
    EXPECT_EQ(async.Receive().control, 1);

    // Not HiSLIP at all: a FatalError, and the connection is closed.
    Hislip_Peer stranger(inside, port);
    // These are 16 bytes, the length of a header, so the log has a full header to judge and finds
    // no HS in it.
    stranger.Send_Raw("*IDN?\n0123456789");
    EXPECT_EQ(stranger.Receive().type, 2);
    EXPECT_EQ(stranger.Receive().type, -1);
    served.Wait_For_Message("is not HiSLIP");
    // A session whose asynchronous channel never comes is closed.
    Hislip_Peer lonely(inside, port);
    // 1 is the response to Initialize. No second connection follows, so the next Receive blocks
    // until the log gives up and sends its FatalError.
    lonely.Send(0, 0, 0x01000000U, "hislip0");
    EXPECT_EQ(lonely.Receive().type, 1);
    const Hislip_Peer::Message fatal = lonely.Receive();
    EXPECT_EQ(fatal.type, 2);
    EXPECT_EQ(fatal.control, 2);
    served.Wait_For_Message("did not come within 5 s");
    // The readings go on.
    sync.Send(7, 0, 0xFFFFFF0AU, "READ?\n");
    EXPECT_EQ(sync.Receive().payload, "0.12346\n");
}

// avahi-browse's lines for the services it finds, until each of `wanted`
// is among them.
std::string Browse_Until(const Network_Namespace& inside, const std::vector<std::string>& wanted)
{
    // After 30 s the last listing is returned as it is, without an error, so the callers search it
    // again and can show it when a line is missing.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    for (;;) {
        // -k: the service types as announced, not as Avahi's list names them
        // ("Web Site" for _http._tcp).
        const std::string found = inside.Run({"avahi-browse", "-rptk", "-a"});
        bool all = true;
        for (const std::string& text : wanted)
            all = all && found.find(text) != std::string::npos;
        if (all || std::chrono::steady_clock::now() > deadline)
            return found;
    }
}

TEST(Scpi_Log, AvahiAnnouncesTheServicesBeyondLoopbackWithTheIdentity)
{
    Network_Namespace inside("avahi", true);
    inside.Start_Avahi();
    Served_Log served(Uncalibrated,
                      {"--scpi", "0.0.0.0:5025", "--vxi11=0.0.0.0", "--hislip", "0.0.0.0:4880", "--http",
                       "0.0.0.0:8080", "--name", "Bench 7", "--serial", "SN-1"},
                      &inside);
    served.Wait_For_Message("mDNS: announced as \"Bench 7\"");
    const std::string txt =
        std::string("\"txtvers=1\" \"Manufacturer=Oscarel\" \"Model=8920A\" \"SerialNumber=SN-1\" ") +
        "\"FirmwareVersion=" + OSCAREL_VERSION_TEXT + "\"";
    // Avahi separates fields by semicolons and writes special characters as a backslash and three
    // decimal digits. Bench\0327 is thus Bench, character 32, which is a space, and 7; in the
    // twin's name below, \035 is the number sign.
    std::vector<std::string> wanted;
    // Four services give five entries, because the web port is announced as both _http and _lxi.
    // VXI-11 is announced with the portmapper's port 111, where a client asks for the core
    // channel.
    for (const auto& [type, port] : std::vector<std::pair<std::string, std::string>>{{"_scpi-raw._tcp", "5025"},
                                                                                     {"_vxi-11._tcp", "111"},
                                                                                     {"_hislip._tcp", "4880"},
                                                                                     {"_http._tcp", "8080"},
                                                                                     {"_lxi._tcp", "8080"}})
        wanted.push_back("Bench\\0327;" + type + ";local;" + Machine_Name() + ".local;198.18.0.1;" + port + ";" + txt);
    const std::string found = Browse_Until(inside, wanted);
    for (const std::string& line : wanted)
        EXPECT_NE(found.find(line), std::string::npos) << line << "\nin\n" << found;
    const std::string lxi = inside.Run({"lxi", "discover", "-m", "-t", "2"});
    EXPECT_NE(lxi.find("Found \"Bench 7\" on address 198.18.0.1"), std::string::npos) << lxi;
    EXPECT_NE(lxi.find("hislip service on port 4880"), std::string::npos) << lxi;

    // A second bench of the same name takes the next one, as Avahi names it;
    // a loopback-only service is never announced.
    Served_Log twin(Uncalibrated, {"--hislip", "0.0.0.0:4881", "--name", "Bench 7"}, &inside);
    twin.Wait_For_Message("mDNS: announced as \"Bench 7 #2\"");
    // Ports without an address bind to the loopback. The VISA message is awaited before browsing,
    // so that the name cannot be absent merely because this log is not up yet.
    Served_Log hidden(Uncalibrated, {"--hislip", "4882", "--http", "8082", "--name", "Hidden"}, &inside);
    hidden.Wait_For_Message("VISA resource TCPIP0::127.0.0.1::hislip0,4882::INSTR");
    const std::string later = Browse_Until(inside, {"Bench\\0327\\032\\0352;_hislip._tcp;local;"});
    EXPECT_NE(later.find("Bench\\0327\\032\\0352;_hislip._tcp;local;"), std::string::npos) << later;
    EXPECT_EQ(later.find("Hidden"), std::string::npos) << later;
}

TEST(Scpi_Log, WithoutAvahiTheServicesRunUnannounced)
{
    const Network_Namespace inside("no-avahi", true);
    Served_Log served(Uncalibrated, {"--hislip", "0.0.0.0:4880"}, &inside);
    served.Wait_For_Message("mDNS: no Avahi daemon answers");
    Visa_Client client("TCPIP0::127.0.0.1::hislip0::INSTR", "lf", Hislip_Client_Prefix(inside));
    EXPECT_EQ(client.Query("READ?"), "0.12346");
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
    // Every record sent before is taken: only the ones sent below come
    // after the trigger. The log takes a record up to 40 ms after reading it,
    // so the last one before is one it shows.
    served.meter.Quiet();
    served.meter.Command("raw 1,0\\r\\n");
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (client.Query("FETC:REC?").find(",1,0,") == std::string::npos)
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the log never took the record before the trigger";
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
    // 6144 is 2048 + 4096, the bits for a reading below the lower limit and above the upper one,
    // and *SRE 8 selects their summary. A failure thus makes the status byte 8 + 64 = 72.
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
        // Reading the event register empties it, so events from the change of level do not count.
        // For the same reason the next query asks *STB? before STAT:QUES?; afterwards the summary
        // bit would be gone.
        client.Query("STAT:QUES?");
        EXPECT_EQ(client.Query("READ?;*STB?;:STAT:QUES?"), level.answer) << level.count;
    }
    // The last level of the sweep passes, yet FAIL? is 1: it remembers a failure until CLE.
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
        // The expected answer is made of the window's texts joined by commas, from 0.06250 for
        // count 10000 to 0.11875 for 19000.
        expected += (i == 0 ? "" : ",") + Window_Values(count, 3).volts;
    }
    Trigger_And_Send(served, client, records);
    // *OPC? answers when the acquisition is over, so the fetch after it finds all ten readings.
    EXPECT_EQ(client.Query("*OPC?"), "1");
    EXPECT_EQ(client.Query("FETC?"), expected);
    EXPECT_EQ(client.Query("DATA:POIN?"), "10");
    const std::string block = client.Query("R?");
    // A definite-length block: a number sign, the count of digits in the length, the length and
    // the data. Ten texts of 7 characters and nine commas are 79 bytes, so it begins with #279.
    EXPECT_EQ(block,
              "#" + std::to_string(std::to_string(expected.size()).size()) + std::to_string(expected.size()) +
                  expected);
    // R? takes the readings out of the memory, where FETC? had left all ten.
    EXPECT_EQ(client.Query("DATA:POIN?;:SYST:ERR:COUN?"), "0;0");
}

TEST(Scpi_Log, PyvisaAveragedReadingIsTheWindowsConversionOfTheMeanCount)
{
    Served_Log served(Uncalibrated);
    Visa_Client client(served.port, "lf");
    // Sixteen counts whose mean is 19754.
    std::vector<std::string> records;
    // Each pair lies 3 * i below and above 19754, so the mean is exact although the counts run
    // from 19733 to 19775.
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
    // Ten times the volts of range 3 are the volts of range 4 for the same count. The reading
    // keeps the five decimals of range 3, 1.23466, where range 4's own text has four.
    Readout_Inputs ten_times;
    ten_times.adc_value = 19754;
    ten_times.range_value = 4;
    EXPECT_EQ(client.Query("FETC?"), Format_Fixed(Volts_Of(ten_times), 5));
    client.Write("CALC:SCAL:STAT ON");
    Trigger_And_Send(served, client, records);
    // Adds 20 to a text already rounded to two decimals, -18.17 to 1.83, so the comparison allows
    // half a step of the last decimal and a little more.
    const double dbv = std::stod(Window_Values(19754, 3).dbv) + 20;
    EXPECT_NEAR(std::stod(client.Query("FETC?")), dbv, 0.0051);
    // READ? of a steady level: the mean of the next sixteen.
    ASSERT_EQ(served.meter.Command("resume"), "ok resume");
    // *RST has to remove the 20 dB and the dBV scaling set above, or the steady count would not
    // read 0.12346.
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
    // The values computed here come from the answered texts, rounded to two decimals, and have to
    // agree within 1e-9. The log's statistics must therefore use the rounded readings too;
    // unrounded ones could differ by up to 0.005 each.
    EXPECT_NEAR(std::stod(client.Query("CALC:AVER:AVER?")), mean, 1e-9);
    EXPECT_NEAR(std::stod(client.Query("CALC:AVER:SDEV?")), sdev, 1e-9);
    EXPECT_EQ(std::stod(client.Query("CALC:AVER:MIN?")), *lowest);
    EXPECT_EQ(std::stod(client.Query("CALC:AVER:MAX?")), *highest);
    EXPECT_NEAR(std::stod(client.Query("CALC:AVER:PTP?")), *highest - *lowest, 1e-9);
    // One for each READ?, however many records the meter has sent in the meantime.
    EXPECT_EQ(client.Query("CALC:AVER:COUN?"), "12");
    EXPECT_EQ(client.Query("SYST:ERR?"), "+0,\"No error\"");
}

TEST(Scpi_Log, PyvisaSeesTheMeterGoneInTheQuestionableStatus)
{
    Served_Log served(Uncalibrated);
    Visa_Client client(served.port, "lf");
    // 1536 is 512 + 1024, one bit for the meter gone and one for the missing readings. They come
    // at different times, so the loop below waits for both.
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
    // Count 19753 on range 3 is -5.16 dBm, just below the lower limit of -5, hence the state -1.
    Child_Process log({OSCAREL_LOG, "--quiet", "--uncalibrated", "--limits", "-5:0", "--metrics", std::to_string(port),
                       meter.Path()});
    ASSERT_TRUE(log.Read_Line(20s));
    const std::string page = Run_Command({"curl", "-s", "http://127.0.0.1:" + std::to_string(port) + "/metrics"});
    // The line feeds at both ends match a whole sample line, not the comment lines that may name
    // the metric too. The failure count is matched without its value, which grows while the meter
    // sends.
    EXPECT_NE(page.find("\noscarel_limit_state -1\n"), std::string::npos) << page;
    EXPECT_NE(page.find("\noscarel_limit_failures_total "), std::string::npos) << page;
}

}  // namespace
