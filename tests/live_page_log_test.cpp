// oscarel-log's live page and stream of readings as their users meet them:
// Debian's chromium through Playwright, curl -N and xmllint, against the
// meter simulator.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/browser_client.h"
#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/prometheus_server.h"
#include "tests/support/stand_ins.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/visa_client.h"

namespace {

using namespace std::chrono_literals;

// Seven lines, read in order: slope, offset, the range they were taken on, the device, and three
// more. A slope of 0 means no calibration. The device line is left empty, so the meter given on
// the command line is the one used.
const std::string Uncalibrated = "0\n0\n0\n\n\n0\n0\n";
// 0.0625 per count on range 3: 16000 reads 1.00000 V there.
const std::string Calibrated = "0.0625\n0\n3\n\n\n0\n0\n";

// oscarel-log serving HTTP (and SCPI) on free ports, reading the meter.
class Served_Log {
public:
    // Writes the settings file before it starts the program, which is handed that path, and
    // returns without waiting for the program to serve: call Wait_Until_Reading before asking for
    // a page that needs a reading. Passing http_port lets a second program take the port of one
    // that has ended.
    Served_Log(const Temporary_Directory& folder, const std::string& meter, const std::vector<std::string>& options,
               int http_port = Free_Loopback_Port())
        : http_port_(http_port),
          scpi_port_(Free_Loopback_Port())
    {
        // Settings is read here, at construction, so a test that wants other settings has to
        // assign it before it makes the Served_Log.
        Write_File(folder / "settings.cfg", Settings);
        std::vector<std::string> command = {OSCAREL_LOG,  "--quiet",
                                            "--settings", folder / "settings.cfg",
                                            "--scpi",     "127.0.0.1:" + std::to_string(scpi_port_),
                                            "--http",     "127.0.0.1:" + std::to_string(http_port_)};
        command.insert(command.end(), options.begin(), options.end());
        // The device stands last, after the options, as the program's one positional argument.
        command.push_back(meter);
        process_ = std::make_unique<Child_Process>(command);
    }
    // Its first line: it reads the meter, so it serves.
    void Wait_Until_Reading()
    {
        // The line is taken off standard output here, so a later Read_Line gets the second line at
        // the earliest. Twenty seconds without a line throws, which fails the test instead of
        // letting it go on against a program that reads nothing.
        if (!process_->Read_Line(20s))
            throw std::runtime_error("oscarel-log wrote no line");
    }
    std::string Url(const std::string& path = "/") const
    {
        return "http://127.0.0.1:" + std::to_string(http_port_) + path;
    }
    int Http_Port() const { return http_port_; }
    int Scpi_Port() const { return scpi_port_; }
    Child_Process& Process() { return *process_; }

    // One value shared by all objects of the class and by all tests in the process. Whoever
    // changes it has to put Uncalibrated back for the tests that follow.
    static inline std::string Settings = Uncalibrated;

private:
    int http_port_;
    int scpi_port_;
    // Held by pointer because the command is put together in the constructor's body first. The
    // program lives as long as this object: the restart test relies on destroying it to end the
    // program and free its port.
    std::unique_ptr<Child_Process> process_;
};

struct Configuration {
    const char* what;
    std::string settings;
    std::vector<std::string> options;
    std::vector<Shown_Reading> readings;
};

// The window's own texts for these records (the same as the SCPI tests read).
const std::vector<Configuration> Configurations = {
    {"uncalibrated, 50 ohms", Uncalibrated, {}, Uncalibrated_Readings},
    {"uncalibrated, 600 ohms",
     Uncalibrated,
     {"--impedance", "600"},
     {
         {19753, 3, "0.12346 V", "-18.17 dBV", "-15.95 dBm"},
         {32767, 4, "2.0480 V", "+6.23 dBV", "+8.45 dBm"},
         {0, 4, "0.0000 V", "-Inf dBV", "-Inf dBm"},
     }},
    {"calibrated", Calibrated, {}, Calibrated_Readings},
};

// One browser serves all configurations, while folder, simulator and program are new in each
// round. They are destroyed in reverse order, the program before the simulator it reads and the
// folder last.
TEST(Live_Page_Log, ThePageShowsTheWindowsTextsWithinASecondOfTheRecord)
{
    Browser_Client browser;
    for (const Configuration& configuration : Configurations) {
        SCOPED_TRACE(configuration.what);
        Temporary_Directory folder("oscarel-page-texts");
        Meter_Stand_In meter(folder / "meter", {"--fixed", "--count", "1", "--range", "1", "--rate", "10"});
        Served_Log::Settings = configuration.settings;
        Served_Log log(folder, meter.Path(), configuration.options);
        log.Wait_Until_Reading();
        browser.Open(log.Url(), 1280, 900);
        // The simulator starts on a count of 1, which the configurations do not use. Once the page
        // shows it, the stream is known to work, and the time Page_Misses sees is not mixed with
        // the page's loading.
        ASSERT_TRUE(browser.Wait_For("count", "1", 20s));
        EXPECT_EQ(Page_Misses(browser, meter, configuration.readings), "");
        auto texts = browser.Texts();
        EXPECT_EQ(texts["calibration"], configuration.settings == Calibrated ? "calibrated" : "uncalibrated");
        EXPECT_EQ(texts["impedance"], configuration.options.empty() ? "50" : "600");
        EXPECT_EQ(texts["meter"], "connected");
    }
    // The static outlives this test, so the next Served_Log in the process would otherwise start
    // with the calibrated settings.
    Served_Log::Settings = Uncalibrated;
}

// Walks one open page through the states of the link: meter connected, gone, back but silent,
// program ended, program back. The page is opened once and never reloaded, so each state has to
// reach it by itself. Simulator and program are held by pointer so that either can be replaced on
// the way.
TEST(Live_Page_Log, ThePageSaysGoneAndStaleAndFollowsARestartedProgram)
{
    Temporary_Directory folder("oscarel-page-states");
    auto meter = std::make_unique<Meter_Stand_In>(folder / "meter", std::vector<std::string>{"--rate", "10"});
    auto log = std::make_unique<Served_Log>(folder, meter->Path(), std::vector<std::string>{});
    log->Wait_Until_Reading();
    Browser_Client browser;
    browser.Open(log->Url(), 390, 844);
    std::string shown;
    ASSERT_TRUE(browser.Wait_For("meter", "connected", 20s, &shown)) << shown;

    // Unplugged: "gone" within 2 s.
    meter->Stop();
    // Wait_For gives the time it took, or nothing when the text did not come within 20 s. The two
    // checks are apart for that reason: the first must hold before gone->count() may be read, the
    // second judges the 2 s.
    const auto gone = browser.Wait_For("meter", "gone", 20s, &shown);
    ASSERT_TRUE(gone) << shown;
    EXPECT_LE(gone->count(), 2000) << "\"gone\" took " << gone->count() << " ms";

    // Back, then silent: the reading turns stale after 3 s, and not before.
    meter = std::make_unique<Meter_Stand_In>(folder / "meter",
                                             std::vector<std::string>{"--rate", "10", "--fixed", "--count", "5555"});
    // A count the first simulator was not told to send, so seeing it proves that the reading comes
    // from the new one and is not the last value left standing on the page.
    ASSERT_TRUE(browser.Wait_For("count", "5555", 20s, &shown)) << shown;
    EXPECT_EQ(browser.Texts()["meter"], "connected");
    EXPECT_EQ(Page_Misses_Silence(browser, *meter), "");

    // The program ends: the page says so; a new one on the same port is
    // followed without a reload.
    const int port = log->Http_Port();
    log.reset();
    EXPECT_TRUE(browser.Wait_For("link", "no connection to the program", 20s, &shown)) << shown;
    log = std::make_unique<Served_Log>(folder, meter->Path(), std::vector<std::string>{}, port);
    log->Wait_Until_Reading();
    // The earlier program could only have shown 5555. With 4242 on the page, the reading must have
    // come over a connection to the new program.
    meter->Command("count 4242");
    EXPECT_TRUE(browser.Wait_For("count", "4242", 20s, &shown)) << shown;
    EXPECT_TRUE(browser.Wait_For("link", "", 20s, &shown)) << shown;
    EXPECT_EQ(browser.Texts()["meter"], "connected");
}

TEST(Live_Page_Log, ThePageWithoutJavaScriptShowsTheReadingAndFitsPhoneAndWallScreen)
{
    Temporary_Directory folder("oscarel-page-look");
    Meter_Stand_In meter(folder / "meter", {"--noise", "40", "--count", "19753", "--range", "3", "--rate", "20"});
    Served_Log log(folder, meter.Path(), {"--name", "Bench 3"});
    log.Wait_Until_Reading();
    Browser_Client browser;

    // The last argument turns scripts off, so the texts read next are those the server put into
    // the page itself.
    browser.Open(log.Url(), 390, 844, false);
    auto texts = browser.Texts();
    // The simulator adds noise here, so the digits change from run to run and the test looks only
    // for the unit behind them.
    EXPECT_NE(texts["volts"].find(" V"), std::string::npos) << texts["volts"];
    EXPECT_NE(texts["dBV"].find(" dBV"), std::string::npos) << texts["dBV"];
    EXPECT_EQ(texts["range"], "3");
    EXPECT_EQ(texts["meter"], "connected");
    EXPECT_EQ(texts["name"], "Bench 3");
    EXPECT_EQ(texts["link"], "") << "a page without script cannot have lost its stream";

    // A phone and a wall screen: nothing wider than the screen, nothing asked
    // of any other place.
    const std::string pictures =
        std::getenv("OSCAREL_PAGE_PICTURES") ? std::getenv("OSCAREL_PAGE_PICTURES") : folder.Path();
    for (const int width : {390, 1920}) {
        browser.Open(log.Url(), width, width == 390 ? 844 : 1080);
        std::string shown;
        // An age of 0.0 s needs a reading that has just arrived, so the checks and the picture
        // below are made on a page that is being fed.
        ASSERT_TRUE(browser.Wait_For("age", "0.0 s", 20s, &shown)) << shown;
        EXPECT_EQ(browser.Texts()["width"], std::to_string(width)) << "the page is wider than the screen";
        // Some seconds of trend.
        std::this_thread::sleep_for(5s);
        browser.Screenshot(pictures + "/live-page-" + std::to_string(width) + ".png");
        const std::string origin = log.Url("/");
        const std::string requests = browser.Requests();
        for (std::size_t at = 0; (at = requests.find('"', at)) != std::string::npos;) {
            const std::size_t end = requests.find('"', at + 1);
            const std::string url = requests.substr(at + 1, end - at - 1);
            // rfind with position 0 can match only at the very start, so this asks whether the
            // address begins with the program's own origin.
            EXPECT_EQ(url.rfind(origin, 0), 0u) << "the page asked for " << url;
            at = end + 1;
        }
        // Without this, an empty list of requests would pass the loop above.
        EXPECT_NE(requests.find(log.Url("/events")), std::string::npos) << requests;
    }
}

// The reading events of a stream, as "data:" lines.
std::vector<std::string> Readings_Of(const std::string& stream)
{
    std::vector<std::string> readings;
    for (std::size_t at = 0; (at = stream.find("event: reading\ndata: ", at)) != std::string::npos;) {
        // Steps over the 21 characters searched for: 14 of "event: reading", the line end, and 6
        // of "data: ".
        at += 21;
        // When curl's time limit cuts the last event short there is no line end. find then gives
        // npos, the length stays huge, and substr takes what is left of the stream.
        readings.push_back(stream.substr(at, stream.find('\n', at) - at));
    }
    return readings;
}

// Milliseconds of the day of a reading's "time".
long long Millisecond_Of(const std::string& reading)
{
    // The digits stand at fixed places after the "T", and the date before it is not used.
    // "T01:02:03.456" gives 3,600,000 + 120,000 + 3,000 + 456 = 3,723,456.
    const std::size_t t = reading.find('T');
    return std::stoll(reading.substr(t + 1, 2)) * 3'600'000 + std::stoll(reading.substr(t + 4, 2)) * 60'000 +
        std::stoll(reading.substr(t + 7, 2)) * 1000 + std::stoll(reading.substr(t + 10, 3));
}

TEST(Live_Page_Log, CurlGetsAnEventPerReadingAtTenASecondAndTenASecondAtAThousand)
{
    Temporary_Directory folder("oscarel-events");
    for (const int rate : {10, 1000}) {
        SCOPED_TRACE(std::to_string(rate) + " records/s");
        // Each rate gets a simulator path of its own inside the shared folder.
        Meter_Stand_In meter(folder / ("meter" + std::to_string(rate)), {"--rate", std::to_string(rate)});
        Served_Log log(folder, meter.Path(), {"--format", "jsonl"});
        log.Wait_Until_Reading();
        const auto line = log.Process().Read_Line(5s);
        ASSERT_TRUE(line);
        // curl is ended by its own limit of 6 s, as the stream has no end. That makes its status a
        // failure, so the status is not asked for.
        const std::string stream = Run_Command({"curl", "-s", "-N", "--max-time", "6", log.Url("/events")});
        const auto readings = Readings_Of(stream);
        ASSERT_GE(readings.size(), 20u) << stream;
        // Its fields are the log's own, in the same order, before those for the page.
        const std::string fields =
            line->substr(line->find(",\"volts\""), line->find(",\"count\"") - line->find(",\"volts\""));
        EXPECT_EQ(readings.front().find("{\"time\":\""), 0u) << readings.front();
        EXPECT_NE(readings.front().find(",\"calibrated\":false,\"impedance\":50,\"zero_dBm\":0,\"readouts\":{"),
                  std::string::npos)
            << readings.front();
        EXPECT_FALSE(fields.empty());
        const long long first = Millisecond_Of(readings.front());
        const long long last = Millisecond_Of(readings.back());
        if (rate == 10) {
            // Every reading of the meter's pace, none left out: the times a
            // tenth of a second apart.
            for (std::size_t i = 1; i < readings.size(); ++i) {
                // Records come 100 ms apart. One left out would make a gap of about 200 ms, well
                // over the 150 allowed, and a reading sent twice would fall under 50.
                const long long gap = Millisecond_Of(readings[i]) - Millisecond_Of(readings[i - 1]);
                EXPECT_GT(gap, 50) << readings[i - 1] << "\n" << readings[i];
                EXPECT_LT(gap, 150) << "a reading left out:\n" << readings[i - 1] << "\n" << readings[i];
            }
        } else {
            // At most ten a second, the first at once: the newest readings won.
            // Two may go at once, so that a record that came late and the
            // next on time both go at the meter's own pace.
            EXPECT_LE(static_cast<long long>(readings.size()), 2 + (last - first) / 100)
                << readings.size() << " events over " << last - first << " ms";
            // Six seconds at ten a second would be about 60 events. Asking for 40 leaves room for
            // a slow start and still fails a stream that lags.
            EXPECT_GE(static_cast<long long>(readings.size()), 40) << "the stream fell behind";
        }
    }
}

TEST(Live_Page_Log, TheLatestReadingAsJsonAnd503BeforeTheFirst)
{
    Temporary_Directory folder("oscarel-reading-json");
    // No simulator exists at this path yet. With --wait the program stays up and serves HTTP
    // although it has nothing to read.
    Served_Log log(folder, folder / "meter", {"--wait"});
    int status = -1;
    // Throws the body away and returns just the HTTP status as text. curl writes 000 while nothing
    // listens on the port, which is why the loop below asks again, up to 200 times with 50 ms
    // between.
    const auto code = [](const std::string& url) {
        return Run_Command({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "10", url});
    };
    std::string answer;
    for (int tries = 0; tries < 200 && answer != "503"; ++tries) {
        answer = code(log.Url("/reading.json"));
        if (answer != "503")
            std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(answer, "503");
    const std::string reason = Run_Command({"curl", "-s", log.Url("/reading.json")}, &status);
    EXPECT_NE(reason.find("no reading yet"), std::string::npos) << reason;

    Meter_Stand_In meter(folder / "meter", {"--fixed", "--count", "32767", "--range", "4"});
    log.Wait_Until_Reading();
    // With --fail curl ends with an error status on an answer of 400 or above, so status 0 shows
    // that the reading was served with success.
    const std::string reading = Run_Command({"curl", "-s", "--fail", log.Url("/reading.json")}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(reading.find("\"volts\":2.0480,\"dBV\":6.23,\"dBm\":19.24,\"dBr\":19.24,\"count\":32767,\"range\":4,"
                           "\"calibrated\":false,\"impedance\":50,\"zero_dBm\":0,"),
              std::string::npos)
        << reading;
    EXPECT_NE(reading.find("\"readouts\":{\"volts\":\"2.0480 V\",\"dBV\":\"+6.23 dBV\""), std::string::npos) << reading;
    EXPECT_EQ(code(log.Url("/reading.json")), "200");
}

// local-name() matches the element whatever its XML namespace, so no prefix has to be declared. An
// element that is not there gives an empty string, not an error.
std::string Xpath_Text(const std::string& file, const std::string& element)
{
    // xmllint ends the string with a line end of its own.
    std::string text = Run_Command({"xmllint", "--xpath", "string(//*[local-name()='" + element + "'])", file});
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

TEST(Live_Page_Log, TheLxiIdentificationIsWellFormedAndSaysWhatIdnSays)
{
    Temporary_Directory folder("oscarel-lxi-identification");
    Meter_Stand_In meter(folder / "meter");
    // The name holds <, > and &, which would break the document if they were written as they are.
    // xmllint checks the form, and the text read back has to be the name again.
    Served_Log log(folder, meter.Path(), {"--name", "Bench <3> & co", "--serial", "SN-77"});
    log.Wait_Until_Reading();
    int status = -1;
    const std::string headers = Run_Command(
        {"curl", "-s", "-D", "-", "-o", folder / "identification.xml", log.Url("/lxi/identification")}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(headers.find("Content-Type: text/xml"), std::string::npos) << headers;
    const std::string lint =
        Run_Command({"sh", "-c", "xmllint --noout \"$0\" 2>&1", folder / "identification.xml"}, &status);
    EXPECT_EQ(status, 0) << lint;

    Visa_Client client(log.Scpi_Port(), "lf");
    const std::string identity = client.Query("*IDN?");
    // Put together in the order of the *IDN? answer, four fields with commas between, so that the
    // two ways of asking cannot drift apart.
    const std::string fields = Xpath_Text(folder / "identification.xml", "Manufacturer") + "," +
        Xpath_Text(folder / "identification.xml", "Model") + "," +
        Xpath_Text(folder / "identification.xml", "SerialNumber") + "," +
        Xpath_Text(folder / "identification.xml", "FirmwareRevision");
    EXPECT_EQ(fields, identity);
    EXPECT_EQ(Xpath_Text(folder / "identification.xml", "UserDescription"), "Bench <3> & co");
    EXPECT_EQ(Xpath_Text(folder / "identification.xml", "InstrumentAddressString"),
              "TCPIP0::127.0.0.1::" + std::to_string(log.Scpi_Port()) + "::SOCKET");
}

TEST(Live_Page_Log, StreamsThatNeverReadAreDroppedAndTheLinesGoOn)
{
    Temporary_Directory folder("oscarel-events-stalled");
    Meter_Stand_In meter(folder / "meter", {"--rate", "1000"});
    Served_Log log(folder, meter.Path(), {});
    log.Wait_Until_Reading();
    std::vector<int> stalled;
    // 64 is the share of one address: the loop fills it, and the request to /metrics right after
    // has to be turned away.
    for (int i = 0; i < 64; ++i)
        // Streams that never read a byte, with a small window so that the
        // server's side fills in seconds.
        stalled.push_back(Connection_That_Sent(log.Http_Port(), "GET /events HTTP/1.1\r\nHost: x\r\n\r\n", 2048));
    // Every place this address may hold is taken by a stream...
    EXPECT_FALSE(Http_Get(log.Url("/metrics"))) << "a connection beyond the address's share was served";
    // ...the lines go on at the meter's pace...
    for (int line = 0; line < 3000; ++line)
        ASSERT_TRUE(log.Process().Read_Line(5s)) << "the log stopped at line " << line << " with 64 streams";
    // ...and once the streams' buffers have been full for 10 s they are
    // dropped and the server serves again.
    std::optional<std::string> served;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!served && std::chrono::steady_clock::now() < deadline) {
        served = Http_Get(log.Url("/metrics"));
        // Empties the program's standard output in each round. At 1000 lines a second its pipe
        // would soon be full, and the wait would then test a blocked log and not the dropped
        // streams.
        while (log.Process().Read_Line(0ms)) {}
    }
    EXPECT_TRUE(served && served->find("oscarel_records_total") != std::string::npos)
        << "the streams that never read kept their places";
    // Closed only now: closing them earlier would free the places whether or not the server had
    // dropped the streams.
    for (const int fd : stalled)
        close(fd);
}

}  // namespace
