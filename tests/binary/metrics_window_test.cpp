// The window as a target of the lab's monitoring: a real Prometheus scrapes
// it and answers with the reading the window shows.
#include <gtest/gtest.h>

#include <string>

#include "tests/binary/desktop_steps.h"
#include "tests/binary/oscarel_run.h"
#include "tests/support/child_process.h"
#include "tests/support/prometheus_server.h"
#include "tests/support/stand_ins.h"
#include "tests/support/visa_client.h"

namespace {

// The page is read twice directly, before a reading exists and after, and in between through
// Prometheus, so both the exact text and the values a scraper stores are checked.
TEST(Metrics_Window, PrometheusScrapesTheReadingTheWindowShows)
{
    // Picked before the program starts, because its command line and the scrape target must name
    // the same address.
    const int port = Free_Loopback_Port();
    const std::string target = "127.0.0.1:" + std::to_string(port);
    const std::string directory = Make_Working_Directory();
    // 32767 on range 4 reads 2.0480 V, +6.23 dBV, +19.24 dBm into 50 ohms.
    Meter_Stand_In meter(directory + "/meter", {"--fixed", "--count", "32767", "--range", "4", "--rate", "20"});
    Write_File(directory + "/saved_settings.cfg", Settings(meter.Path(), "", 100, 100));
    Oscarel_Run run(directory, {}, {"--metrics", target});
    run.Wait_Until_Started(false);

    // Fetched ahead of Connect_To_Meter, since only then can the page lack a reading.
    const auto before = Http_Get("http://" + target + "/metrics");
    ASSERT_TRUE(before) << "no metrics page before Connect";
    EXPECT_NE(before->find("oscarel_meter_present 0\n"), std::string::npos) << *before;
    // Searches for the bare name, so even a line without a value would fail here.
    EXPECT_EQ(before->find("oscarel_reading_volts"), std::string::npos) << "a reading before any was taken";

    Connect_To_Meter(run, meter);
    Prometheus_Server prometheus(directory, target);
    EXPECT_EQ(prometheus.Value_Once("oscarel_reading_volts", "2.048"), "2.048");
    EXPECT_EQ(prometheus.Value_Once("oscarel_reading_dbv", "6.23"), "6.23");
    // 2.048 V squared over 50 ohms is 83.9 mW, and 10 * log10(83.9) gives 19.24.
    EXPECT_EQ(prometheus.Value_Once("oscarel_reading_dbm", "19.24"), "19.24");
    EXPECT_EQ(prometheus.Value_Once("oscarel_dbm_impedance_ohms", "50"), "50");
    EXPECT_EQ(prometheus.Value_Once("oscarel_meter_present", "1"), "1");
    EXPECT_EQ(prometheus.Value_Once("oscarel_adc_value", "32767"), "32767");

    // Prometheus keeps samples as floating-point numbers, so 2.0480 comes back as 2.048 and +6.23
    // as 6.23. The digits as written can only be checked on the page itself.
    const auto page = Http_Get("http://" + target + "/metrics");
    ASSERT_TRUE(page);
    // The window's own digits, trailing zero and sign included.
    EXPECT_NE(page->find("\noscarel_reading_volts 2.0480\n"), std::string::npos) << *page;
    EXPECT_NE(page->find("\noscarel_reading_dbv +6.23\n"), std::string::npos) << *page;
    Write_File(directory + "/page.txt", *page);
    int status = -1;
    // The path follows the script as $0, so the shell does not parse it as code. 2>&1 puts
    // promtool's complaints into the text shown on failure.
    const std::string lint =
        Run_Command({"sh", "-c", "promtool check metrics < \"$0\" 2>&1", directory + "/page.txt"}, &status);
    EXPECT_EQ(status, 0) << lint;

    // The meter unplugged: the page says so.
    meter.Stop();
    // The same query gave 1 above, so 0 here is a change and not a starting value.
    EXPECT_EQ(prometheus.Value_Once("oscarel_meter_present", "0"), "0");
}

// No meter is started or connected in this test; the 503 row depends on that.
TEST(Metrics_Window, OtherPathsAndMethodsGetTheirHttpStatus)
{
    const int port = Free_Loopback_Port();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const std::string directory = Make_Working_Directory();
    Oscarel_Run run(directory, {}, {"--metrics", "127.0.0.1:" + std::to_string(port)});
    run.Wait_Until_Started(true);
    // The URL comes last in each row, because the failure message names the row by its last
    // argument.
    const struct {
        std::vector<std::string> curl;
        const char* status;
    } cases[] = {
        {{base + "/metrics"}, "200"},
        {{"-I", base + "/metrics"}, "200"},
        {{base + "/"}, "200"},
        {{"-I", base + "/events"}, "200"},
        {{base + "/lxi/identification"}, "200"},
        // No reading before Connect.
        {{base + "/reading.json"}, "503"},
        {{base + "/index.html"}, "404"},
        {{base + "/metrics/../etc"}, "404"},
        {{"-X", "POST", "-d", "x=1", base + "/metrics"}, "405"},
        {{"-X", "POST", "-d", "x=1", base + "/events"}, "405"},
        {{"-X", "DELETE", base + "/metrics"}, "405"},
        {{"-H", "X-Huge: " + std::string(64 * 1024, 'a'), base + "/metrics"}, "431"},
        {{"-H", "X-Huge: " + std::string(64 * 1024, 'a'), base + "/events"}, "431"},
    };
    for (const auto& c : cases) {
        // The body goes to /dev/null and -w prints the status code, so the output is just the
        // three digits compared below; without any response curl prints 000.
        std::vector<std::string> command = {"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "10"};
        command.insert(command.end(), c.curl.begin(), c.curl.end());
        EXPECT_EQ(Run_Command(command), c.status) << c.curl.back();
    }
}

}  // namespace
