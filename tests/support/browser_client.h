#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/stand_ins.h"

// A person's browser on a program's live page: Debian's chromium driven by
// Playwright (tests/browser/page_client.mjs). Each call waits for the
// browser's answer; a missing one throws std::runtime_error.
class Browser_Client {
public:
    Browser_Client();

    // A fresh page of that size at the URL, loaded.
    void Open(const std::string& url, int width, int height, bool javascript = true);
    // What the page shows now: "volts", "dBV", "dBm", "dBr" (the readouts),
    // "meter" (its state), "stale" ("stale" while shown, else empty),
    // "link" (the lost connection's text while shown), "age", "count",
    // "range", "calibration", "impedance", "zero", "name", and "width", the
    // page's width in CSS pixels.
    std::map<std::string, std::string> Texts();
    // Waits until the page's `name` shows `text`: the time it took, or
    // nothing when it did not within `limit`; `shown` gets the page's texts
    // at the end, for a message.
    std::optional<std::chrono::milliseconds> Wait_For(const std::string& name, const std::string& text,
                                                      std::chrono::seconds limit, std::string* shown = nullptr);
    void Screenshot(const std::string& path);
    // Every URL the page has asked for since it was opened, as a JSON array.
    std::string Requests();

private:
    std::string Answer(const std::string& awaited);
    Child_Process process_;
};

// The flat JSON object of strings the client prints, as a map.
std::map<std::string, std::string> Parse_Text_Object(const std::string& json);

// A record and the window's texts for it.
struct Shown_Reading {
    int count, range;
    const char* volts;
    const char* dbv;
    const char* dbm;  // and dBr, against a zero of 0 dBm
};

// The window's own texts (as the SCPI tests read them) for records of every
// range and the readings that are not finite, uncalibrated into 50 ohms;
// and calibrated at 0.0625 V a count on range 3.
extern const std::vector<Shown_Reading> Uncalibrated_Readings;
extern const std::vector<Shown_Reading> Calibrated_Readings;

// Has the meter send each record in turn and waits until the page shows its
// count and range: what the page showed otherwise, or took longer than a
// second to show, one line each; empty when it showed every one in time.
std::string Page_Misses(Browser_Client& browser, Meter_Stand_In& meter, const std::vector<Shown_Reading>& table);

// Silences the meter: the page must not call the reading stale at once, must
// call it "stale" after 3 s and the meter "silent", and must take "stale"
// back once the meter sends again. What it did otherwise, one line each.
std::string Page_Misses_Silence(Browser_Client& browser, Meter_Stand_In& meter);
