// The window as a network instrument: a test sequencer's PyVISA reads the
// readings the window shows, before and after "Connect to 8920A".
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"
#include "tests/binary/oscarel_run.h"
#include "tests/support/network_namespace.h"
#include "tests/support/stand_ins.h"
#include "tests/support/visa_client.h"

namespace {

using namespace std::chrono_literals;

const std::string No_Error = "+0,\"No error\"";
const std::string Stale = "-230,\"Data corrupt or stale\"";

TEST(Scpi_Window, ServesTheReadingsTheWindowShowsWithEachClientsOwnScaling)
{
    const int port = Free_Loopback_Port();
    const std::string directory = Make_Working_Directory();
    // 19753 on range 3 reads 0.12346 V, -18.17 dBV, -5.16 dBm into 50 ohms.
    Meter_Stand_In meter(directory + "/meter", {"--fixed", "--count", "19753", "--range", "3", "--rate", "20"});
    Write_File(directory + "/saved_settings.cfg", Settings(meter.Path(), "", 100, 100));
    Oscarel_Run run(directory, {},
                    {"--scpi", "127.0.0.1:" + std::to_string(port), "--serial=W-17", "--name", "Rack 2"});
    run.Wait_Until_Started(false);

    Visa_Client client(port, "crlf");
    EXPECT_EQ(client.Query("*IDN?").rfind("Oscarel,8920A,W-17,", 0), 0u);
    // Before "Connect" there is no reading, and a wait for one ends at once.
    client.Write("FETC?;READ?;MEAS?");
    EXPECT_EQ(client.Query("SYST:ERR?;ERR?;ERR?;ERR?"), Stale + ";" + Stale + ";" + Stale + ";" + No_Error);

    Connect_To_Meter(run, meter);
    EXPECT_EQ(client.Query("READ?"), "0.12346");
    EXPECT_EQ(client.Query("CALC:SCAL:STAT ON;FUNC DBV;:READ?"), "-18.17");
    EXPECT_EQ(client.Query("CALC:SCAL:FUNC DBM;:READ?"), "-5.16");
    EXPECT_EQ(client.Query("CALC:SCAL:DBM:REF 75;:FETC?"), "-6.92");
    EXPECT_EQ(client.Query("CALC:SCAL:REF:AUTO ONCE;:CALC:SCAL:FUNC DB;:READ?"), "+0.00");
    EXPECT_EQ(client.Query("MEAS?"), "0.12346");
    // The client's impedance and zero are its own: the window's line keeps
    // 50 ohms and a zero of 0 dBm.
    EXPECT_EQ(client.Query("FETC:REC?").rfind("0.12346,-18.17,-5.16,-5.16,19753,3,", 0), 0u);
    EXPECT_EQ(client.Query("*RST;:FETC?"), "0.12346");

    // A second client, ending its lines in LF alone, starts from the
    // window's scaling, not the first client's.
    Visa_Client second(port, "lf");
    EXPECT_EQ(second.Query("CALC:SCAL:DBM:REF?;:CALC:SCAL:STAT ON;FUNC DBM;:FETC?"), "50;-5.16");
    EXPECT_EQ(second.Query("SYST:ERR?"), No_Error);
    EXPECT_EQ(client.Query("SYST:ERR?"), No_Error);
}

// VISA's other two ways in, VXI-11 and HiSLIP, give each client the same
// answers as the raw socket, inside a network namespace of the test's own.
TEST(Scpi_Window, AnswersTheSameOverTheRawSocketVxi11AndHislip)
{
    const Network_Namespace inside("window-visa");
    const std::string directory = Make_Working_Directory();
    Meter_Stand_In meter(directory + "/meter", {"--fixed", "--count", "19753", "--range", "3", "--rate", "20"});
    Write_File(directory + "/saved_settings.cfg", Settings(meter.Path(), "", 100, 100));
    Oscarel_Run run(directory, inside.Inside({}), {"--scpi", "5025", "--vxi11", "--hislip", "4880", "--serial", "W-2"});
    run.Wait_Until_Started(false);
    Connect_To_Meter(run, meter);

    Visa_Client raw("TCPIP0::127.0.0.1::5025::SOCKET", "lf", inside.Inside({}));
    Visa_Client vxi11("TCPIP0::127.0.0.1::INSTR", "crlf", inside.Inside({}));
    Visa_Client hislip("TCPIP0::127.0.0.1::hislip0::INSTR", "lf",
                       inside.Inside({"env", "PYTHONPATH=" OSCAREL_HISLIP_PYTHONPATH}));
    for (const char* query : {"*IDN?", "READ?", "CALC:SCAL:STAT ON;FUNC DBV;:FETC?", "CALC:SCAL:FUNC DBM;:FETC?",
                              "CALC:SCAL:DBM:REF 600;:FETC?", "MEAS?", "SYST:ERR?"}) {
        const std::string answer = raw.Query(query);
        EXPECT_EQ(vxi11.Query(query), answer) << query;
        EXPECT_EQ(hislip.Query(query), answer) << query;
    }
    EXPECT_EQ(raw.Query("*IDN?").rfind("Oscarel,8920A,W-2,", 0), 0u);
    EXPECT_EQ(raw.Query("FETC?"), "-15.95");
    EXPECT_NE(inside.Run({"rpcinfo", "-p", "127.0.0.1"}).find("395183"), std::string::npos);
}

// Registered with rpcbind, the window takes its registration back when a
// signal ends it, as when it is closed.
TEST(Scpi_Window, TakesItsVxi11RegistrationBackWhenEndedBySigterm)
{
    Network_Namespace inside("window-rpcbind");
    inside.Start_Rpcbind();
    const std::string directory = Make_Working_Directory();
    Oscarel_Run run(directory, inside.Inside({}), {"--vxi11"});
    run.Wait_Until_Started(true);
    Visa_Client vxi11("TCPIP0::127.0.0.1::INSTR", "lf", inside.Inside({}));
    EXPECT_EQ(vxi11.Query("*IDN?").rfind("Oscarel,8920A,0,", 0), 0u);
    EXPECT_NE(inside.Run({"rpcinfo", "-p", "127.0.0.1"}).find("395183"), std::string::npos);
    kill(run.Pid(), SIGTERM);
    EXPECT_TRUE(run.Wait_For_End(20s));
    EXPECT_EQ(inside.Run({"rpcinfo", "-p", "127.0.0.1"}).find("395183"), std::string::npos);
}

// Asks `query` until the answer is `wanted`; the last answer.
std::string Query_Until(Visa_Client& client, const std::string& query, const std::string& wanted)
{
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (answer != wanted && std::chrono::steady_clock::now() < deadline)
        answer = client.Query(query);
    return answer;
}

TEST(Scpi_Window, TheLastReadingGoesStaleWhileTheWindowDoesNotReadOrTheMeterIsSilent)
{
    const int port = Free_Loopback_Port();
    const std::string directory = Make_Working_Directory();
    Meter_Stand_In meter(directory + "/meter", {"--fixed", "--count", "19753", "--range", "3", "--rate", "20"});
    Write_File(directory + "/saved_settings.cfg", Settings(meter.Path(), "", 100, 100));
    Oscarel_Run run(directory, {}, {"--scpi", "127.0.0.1:" + std::to_string(port)});
    run.Wait_Until_Started(false);
    Connect_To_Meter(run, meter);
    Visa_Client client(port, "lf");
    const std::string fresh = "0.12346;" + No_Error;
    EXPECT_EQ(Query_Until(client, "FETC?;:SYST:ERR?", fresh), fresh);

    // A message box is up: the window reads nothing, though the meter sends.
    const Window_Id output_window = Show_Output_Window(run);
    Click(output_window, Output_Window_Controls::Saving_Time_SpinEdit);
    Press_Keys("ctrl+a");
    Paste_Text("3.5");
    EXPECT_EQ(Message_Box_Text(run, std::chrono::seconds(10)).rfind("Error!", 0), 0u);
    EXPECT_EQ(Query_Until(client, "FETC?;:SYST:ERR?", Stale), Stale);
    EXPECT_EQ(client.Query("STAT:OPER:COND?"), "0");
    Answer_Message_Box(run);
    EXPECT_EQ(Query_Until(client, "FETC?;:SYST:ERR?", fresh), fresh);

    // The meter falls silent.
    meter.Command("silent");
    EXPECT_EQ(Query_Until(client, "FETC:REC?;:SYST:ERR?", Stale), Stale);
    EXPECT_EQ(client.Query("CALC:SCAL:REF:AUTO ONCE;:SYST:ERR?"), Stale);
}

// Started with its standard output and error closed, as a careless service
// file does: nothing the window opens, neither its display's connection nor
// its sockets, takes their place, so its messages go nowhere.
TEST(Scpi_Window, ClosedStandardDescriptorsAreFilledBeforeAnythingIsOpened)
{
    const int port = Free_Loopback_Port();
    const std::string directory = Make_Working_Directory();
    Write_File(directory + "/saved_settings.cfg", Settings("", "", 100, 100));
    Oscarel_Run run(directory, {"sh", "-c", "exec \"$0\" \"$@\" >&- 2>&-"},
                    {"--scpi", "127.0.0.1:" + std::to_string(port)});
    run.Wait_Until_Started(false);
    for (const int fd : {1, 2}) {
        const auto target =
            std::filesystem::read_symlink("/proc/" + std::to_string(run.Pid()) + "/fd/" + std::to_string(fd));
        EXPECT_EQ(target, "/dev/null") << "descriptor " << fd;
    }
    Visa_Client client(port, "lf");
    EXPECT_EQ(client.Query("*IDN?").rfind("Oscarel,8920A,0,", 0), 0u);
}

}  // namespace
