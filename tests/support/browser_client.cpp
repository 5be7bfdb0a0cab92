#include "tests/support/browser_client.h"

#include <stdexcept>

using namespace std::chrono_literals;

// Nothing is written first: the client announces itself, and taking that line here keeps later
// answers in step with their commands.
Browser_Client::Browser_Client() : process_({"node", OSCAREL_PAGE_CLIENT})
{
    if (Answer("the browser's start") != "ready")
        throw std::runtime_error("chromium did not start under Playwright");
}

std::string Browser_Client::Answer(const std::string& awaited)
{
    // The longest wait asked for is 60 s; chromium's start takes a while on
    // a loaded machine.
    const auto line = process_.Read_Line(90s);
    // Read_Line gives nothing at end of output as well as on a timeout, so a client that has
    // exited is reported here too.
    if (!line)
        throw std::runtime_error("the browser never gave " + awaited);
    if (line->rfind("error ", 0) == 0)
        throw std::runtime_error("the browser failed at " + awaited + ": " + *line);
    return *line;
}

void Browser_Client::Open(const std::string& url, int width, int height, bool javascript)
{
    process_.Write_Line("open " + url + " " + std::to_string(width) + " " + std::to_string(height) +
                        (javascript ? "" : " nojs"));
    if (Answer("the page at " + url) != "opened")
        throw std::runtime_error("the browser did not open " + url);
}

std::map<std::string, std::string> Browser_Client::Texts()
{
    process_.Write_Line("texts");
    return Parse_Text_Object(Answer("the page's texts"));
}

std::optional<std::chrono::milliseconds> Browser_Client::Wait_For(const std::string& name, const std::string& text,
                                                                  std::chrono::seconds limit, std::string* shown)
{
    // The text goes last because it may hold spaces, as "0.12346 V" does, or be empty, as when
    // waiting for "stale" to go.
    process_.Write_Line("wait " + name + " " + std::to_string(limit.count()) + " " + text);
    const std::string answer = Answer("the page's " + name + " as " + text);
    if (answer.rfind("ok ", 0) == 0) {
        if (shown)
            *shown = text;
        // "ok 412" becomes 412 ms.
        return std::chrono::milliseconds(std::stoll(answer.substr(3)));
    }
    // Whatever else came back counts as not shown in time and is handed over as it stands.
    if (shown)
        *shown = answer;
    return std::nullopt;
}

void Browser_Client::Screenshot(const std::string& path)
{
    process_.Write_Line("screenshot " + path);
    if (Answer("the screenshot " + path) != "saved")
        throw std::runtime_error("the browser saved no screenshot " + path);
}

std::string Browser_Client::Requests()
{
    process_.Write_Line("requests");
    return Answer("the page's requests");
}

std::map<std::string, std::string> Parse_Text_Object(const std::string& json)
{
    // {"volts":"0.12346 V","stale":"",...}: the page's texts hold no quote
    // or backslash.
    std::map<std::string, std::string> texts;
    std::size_t at = 0;
    while ((at = json.find('"', at)) != std::string::npos) {
        // For {"a":"b"} the four quotes are at 1, 3, 5 and 7: the key is one character from 2, the
        // value one from 6, and the search goes on at 8. A failed find returns npos, and npos + 1
        // wraps to 0, so the later finds may hit quotes already passed; the check below must
        // therefore test all three positions before any is used.
        const std::size_t key_end = json.find('"', at + 1);
        const std::size_t value_start = json.find('"', key_end + 1);
        const std::size_t value_end = json.find('"', value_start + 1);
        if (key_end == std::string::npos || value_start == std::string::npos || value_end == std::string::npos)
            break;
        texts[json.substr(at + 1, key_end - at - 1)] = json.substr(value_start + 1, value_end - value_start - 1);
        at = value_end + 1;
    }
    return texts;
}

const std::vector<Shown_Reading> Uncalibrated_Readings = {
    {19753, 3, "0.12346 V", "-18.17 dBV", "-5.16 dBm"},
    {32767, 4, "2.0480 V", "+6.23 dBV", "+19.24 dBm"},
    {12345, 0, "0.00007716 V", "-82.25 dBV", "-69.24 dBm"},
    {12345, 9, "77158.60 V", "+97.75 dBV", "+110.76 dBm"},
    {0, 4, "0.0000 V", "-Inf dBV", "-Inf dBm"},
    {-1000, 4, "-0.0625 V", "+Nan dBV", "-11.07 dBm"},
};

const std::vector<Shown_Reading> Calibrated_Readings = {
    {16000, 3, "1.00000 V", "+0.00 dBV", "+13.01 dBm"},
    {16000, 4, "10.0000 V", "+20.00 dBV", "+33.01 dBm"},
};

std::string Page_Misses(Browser_Client& browser, Meter_Stand_In& meter, const std::vector<Shown_Reading>& table)
{
    std::string misses;
    for (const Shown_Reading& want : table) {
        const std::string record = std::to_string(want.count) + "," + std::to_string(want.range);
        meter.Command("range " + std::to_string(want.range));
        meter.Command("count " + std::to_string(want.count));
        // A record of the new range with the old count may come between the
        // two commands: the count says the whole record has come.
        std::string shown;
        const auto waited = browser.Wait_For("count", std::to_string(want.count), 20s, &shown);
        if (!waited || !browser.Wait_For("range", std::to_string(want.range), 20s, &shown)) {
            misses += record + ": never shown: " + shown + "\n";
            // The page still shows another reading, so comparing its texts would only add a
            // misleading second line.
            continue;
        }
        if (waited->count() > 1000)
            misses += record + ": took " + std::to_string(waited->count()) + " ms to show\n";
        // Not const, since operator[] adds an absent name as an empty text, which then shows up as
        // a difference.
        auto texts = browser.Texts();
        const std::string dbm = want.dbm;
        // Only the unit differs against a zero of 0 dBm: "-5.16 dBm" loses its last three
        // characters and becomes "-5.16 dBr".
        const std::string dbr = dbm.substr(0, dbm.size() - 3) + "dBr";
        if (texts["volts"] != want.volts || texts["dBV"] != want.dbv || texts["dBm"] != dbm || texts["dBr"] != dbr)
            misses += record + ": shown as " + texts["volts"] + ", " + texts["dBV"] + ", " + texts["dBm"] + ", " +
                texts["dBr"] + "\n";
    }
    return misses;
}

std::string Page_Misses_Silence(Browser_Client& browser, Meter_Stand_In& meter)
{
    std::string misses;
    std::string shown;
    meter.Command("silent");
    if (browser.Texts()["stale"] != "")
        misses += "stale at once\n";
    // The time counts from this wait, after the command and the reading of the texts, so it comes
    // out shorter than the silence itself; the 2500 ms bound leaves room for that.
    const auto stale = browser.Wait_For("stale", "stale", 20s, &shown);
    if (!stale)
        misses += "never stale: " + shown + "\n";
    else if (stale->count() < 2500)
        misses += "stale after only " + std::to_string(stale->count()) + " ms\n";
    if (!browser.Wait_For("meter", "silent", 20s, &shown))
        misses += "the meter never silent: " + shown + "\n";
    meter.Command("resume");
    if (!browser.Wait_For("stale", "", 20s, &shown))
        misses += "still stale after the meter sent again: " + shown + "\n";
    return misses;
}
