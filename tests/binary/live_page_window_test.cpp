// The window's live page in a person's browser: Debian's chromium through
// Playwright shows what the window shows, follows the meter's going and
// silence, and a window started again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"
#include "tests/binary/oscarel_run.h"
#include "tests/support/browser_client.h"
#include "tests/support/stand_ins.h"
#include "tests/support/visa_client.h"

namespace {

using namespace std::chrono_literals;

TEST(Live_Page_Window, ThePageShowsTheWindowsTextsAndFollowsTheMeter)
{
    const std::string directory = Make_Working_Directory();
    const int port = Free_Loopback_Port();
    const std::string page = "http://127.0.0.1:" + std::to_string(port) + "/";
    auto meter = std::make_unique<Meter_Stand_In>(directory + "/meter",
                                                  std::vector<std::string>{"--fixed", "--count", "1", "--rate", "10"});
    Write_File(directory + "/saved_settings.cfg", Settings(meter->Path(), "", 100, 100));
    auto run = std::make_unique<Oscarel_Run>(
        directory, std::vector<std::string>{},
        std::vector<std::string>{"--http", "127.0.0.1:" + std::to_string(port), "--name", "Bench 7"});
    run->Wait_Until_Started(false);
    Browser_Client browser;
    browser.Open(page, 390, 844);
    std::string shown;
    EXPECT_TRUE(browser.Wait_For("meter", "not connected", 20s, &shown)) << shown;
    EXPECT_EQ(browser.Texts()["name"], "Bench 7");

    Connect_To_Meter(*run, *meter);
    ASSERT_TRUE(browser.Wait_For("count", "1", 20s, &shown)) << shown;
    EXPECT_EQ(browser.Texts()["calibration"], "uncalibrated");
    EXPECT_EQ(Page_Misses(browser, *meter, Uncalibrated_Readings), "");

    // Without JavaScript: the reading at the time of loading.
    Browser_Client still;
    still.Open(page, 1920, 1080, false);
    EXPECT_EQ(still.Texts()["volts"], "-0.0625 V");
    EXPECT_EQ(still.Texts()["dBV"], "+Nan dBV");

    // Silent: stale after 3 s, and not before.
    EXPECT_EQ(Page_Misses_Silence(browser, *meter), "");

    // Unplugged: "gone" within 2 s.
    meter->Stop();
    const auto gone = browser.Wait_For("meter", "gone", 20s, &shown);
    ASSERT_TRUE(gone) << shown;
    EXPECT_LE(gone->count(), 2000) << "\"gone\" took " << gone->count() << " ms";

    // The window started again, on the same port: the page follows it
    // without a reload.
    run.reset();
    EXPECT_TRUE(browser.Wait_For("link", "no connection to the program", 20s, &shown)) << shown;
    meter = std::make_unique<Meter_Stand_In>(directory + "/meter",
                                             std::vector<std::string>{"--fixed", "--count", "4242", "--rate", "10"});
    run = std::make_unique<Oscarel_Run>(directory, std::vector<std::string>{},
                                        std::vector<std::string>{"--http", "127.0.0.1:" + std::to_string(port)});
    run->Wait_Until_Started(false);
    Connect_To_Meter(*run, *meter);
    EXPECT_TRUE(browser.Wait_For("count", "4242", 30s, &shown)) << shown;
    EXPECT_TRUE(browser.Wait_For("link", "", 20s, &shown)) << shown;
    EXPECT_EQ(browser.Texts()["meter"], "connected");
}

TEST(Live_Page_Window, ThePageShowsTheCalibratedTextsIntoEitherImpedance)
{
    const std::string directory = Make_Working_Directory();
    const int port = Free_Loopback_Port();
    Meter_Stand_In meter(directory + "/meter", {"--fixed", "--count", "1", "--rate", "10"});
    // 0.0625 per count on range 3: 16000 reads 1.00000 V there.
    Write_File(directory + "/saved_settings.cfg", "0.0625\n0\n3\n" + meter.Path() + "\n\n100\n100\n");
    Oscarel_Run run(directory, {}, {"--http", "127.0.0.1:" + std::to_string(port)});
    const Window_Id main_window = run.Wait_Until_Started(false);
    Connect_To_Meter(run, meter);
    Browser_Client browser;
    browser.Open("http://127.0.0.1:" + std::to_string(port) + "/", 1280, 900);
    std::string shown;
    ASSERT_TRUE(browser.Wait_For("count", "1", 20s, &shown)) << shown;
    EXPECT_EQ(browser.Texts()["calibration"], "calibrated");
    EXPECT_EQ(Page_Misses(browser, meter, Calibrated_Readings), "");

    // The next impedance in the window's list, 75 ohms: 10.0000 V into it.
    Click(main_window, Main_Window::Impedance_ComboBox);
    Press_Keys("Down");
    Press_Keys("Return");
    EXPECT_TRUE(browser.Wait_For("impedance", "75", 20s, &shown)) << shown;
    EXPECT_EQ(Page_Misses(browser, meter, {{16000, 4, "10.0000 V", "+20.00 dBV", "+31.25 dBm"}}), "");
}

}  // namespace
