/*
 * Writes the program's state as a page in the Prometheus text format, metric by metric through
 * Add_Metric. Metrics_Page takes its values from one summary, one now and the identity, so the
 * values of a page belong together. Groups that do not apply are left out instead of written as 0:
 * the reading metrics before the first record, the line counts and the limits when they are not in
 * use.
 */
#include "remote/core/metrics_page.h"

#include <cstdint>

#include "app/core/number_text.h"
#include "output/core/data_line.h"

namespace {

// The window's text where it is a number Prometheus reads; its own names for
// the values that are not finite ("+Nan", "++Inf") where it is not.
std::string Sample_Value(const std::string& text)
{
    // The word is searched for anywhere, as a sign may stand before it; the sign means nothing for
    // NaN and is dropped.
    if (text.find("Nan") != std::string::npos) {
        return "NaN";
    }
    if (text.find("Inf") != std::string::npos) {
        // The first sign decides: "++Inf" becomes "+Inf". The text cannot be empty here, as "Inf"
        // was found in it.
        return text.front() == '-' ? "-Inf" : "+Inf";
    }
    return text;
}

void Add_Metric(std::string& page, const std::string& name, const char* type, const char* help,
                const std::string& value, const std::string& labels = "")
{
    // Gives one HELP line, one TYPE line and one sample, so a name may be added only once per
    // page. The help text is not escaped and must hold no line break or backslash.
    page += "# HELP " + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n' + name + labels + ' ' + value + '\n';
}

std::string Count_Text(std::uint64_t count)
{
    // Written in full digits, so a large count loses nothing to rounding.
    return std::to_string(count);
}

}  // namespace

namespace {

// A label value as the text format quotes it.
std::string Label_Value(const std::string& text)
{
    std::string quoted;
    for (const char c : text) {
        // The backslash goes in first and the character itself follows below, so a quote becomes a
        // backslash and a quote.
        if (c == '\\' || c == '"')
            quoted += '\\';
        if (c == '\n') {
            quoted += "\\n";
            // Skips the append below, which would put the real line break after its escape and cut
            // the sample in two.
            continue;
        }
        quoted += c;
    }
    return '"' + quoted + '"';
}

}  // namespace

std::string Metrics_Page(const Publisher_Summary& summary, std::chrono::steady_clock::time_point now,
                         const Instrument_Identity& identity)
{
    std::string page;
    // The fields *IDN? and the announcement give, and the meter's device.
    Add_Metric(page, "oscarel_info", "gauge", "The bench serving the readings and the meter's device; always 1.", "1",
               "{version=" + Label_Value(identity.firmware) + ",name=" + Label_Value(identity.name) +
                   ",serial=" + Label_Value(identity.serial) + ",device=" + Label_Value(summary.device.data()) + "}");
    const Published_Reading& latest = summary.latest;
    // A missing series tells the reader there is no reading; a 0 would look like one, 0 dBm being
    // a real level.
    if (latest.sequence != 0) {
        const Readout_Inputs& in = latest.inputs;
        // Starts from the same captions as the live page's readouts, computed from the same
        // inputs.
        const Readout_Texts values = Values_Of(Compute_Readouts(in).captions);
        Add_Metric(page, "oscarel_reading_volts", "gauge", "The latest reading in volts, as the window shows it.",
                   Sample_Value(values.volts));
        Add_Metric(page, "oscarel_reading_dbv", "gauge", "The latest reading in dBV, as the window shows it.",
                   Sample_Value(values.dbv));
        Add_Metric(page, "oscarel_reading_dbm", "gauge",
                   "The latest reading in dBm into oscarel_dbm_impedance_ohms, as the window shows it.",
                   Sample_Value(values.dbm));
        Add_Metric(page, "oscarel_reading_dbr", "gauge",
                   "The latest reading in dB against oscarel_dbr_zero_dbm, as the window shows it.",
                   Sample_Value(values.dbr));
        Add_Metric(page, "oscarel_dbm_impedance_ohms", "gauge", "The impedance dBm is taken into.",
                   Format_Integer(in.impedance));
        Add_Metric(page, "oscarel_dbr_zero_dbm", "gauge", "The dBm that reads as 0 dBr.",
                   Sample_Value(Format_General_Number(in.zero_dbm)));
        Add_Metric(page, "oscarel_calibrated", "gauge", "1 while a two-point calibration is in use, else 0.",
                   in.calibrated ? "1" : "0");
        Add_Metric(page, "oscarel_adc_value", "gauge", "The ADC count of the latest record.",
                   Format_Integer(in.adc_value));
        Add_Metric(page, "oscarel_range", "gauge", "The range digit of the latest record.",
                   Format_Integer(in.range_value));
        Add_Metric(page, "oscarel_reading_timestamp_seconds", "gauge",
                   "When the latest reading was taken, in seconds since 1970-01-01 UTC.",
                   Format_Fixed(summary.latest_unix_seconds, 3));
    }
    // Outside the test above, so the counter is there at 0 from the start; the latest reading's
    // sequence doubles as the number of records.
    Add_Metric(page, "oscarel_records_total", "counter", "Records read from the meter.", Count_Text(latest.sequence));
    Add_Metric(page, "oscarel_records_not_understood_total", "counter",
               "Records from the meter that could not be read.", Count_Text(summary.not_understood));
    Add_Metric(page, "oscarel_meter_gone_total", "counter", "Times the meter's device went away.",
               Count_Text(summary.meter_gone));
    Add_Metric(page, "oscarel_meter_back_total", "counter", "Times the meter's device came back after going away.",
               Count_Text(summary.meter_back));
    if (summary.counts_lines) {
        Add_Metric(page, "oscarel_lines_written_total", "counter", "Lines written, one per reading logged.",
                   Count_Text(summary.lines_written));
        Add_Metric(page, "oscarel_records_dropped_total", "counter",
                   "Readings whose lines were dropped because the output did not take them.",
                   Count_Text(summary.records_dropped));
    }
    // The state can be -1, so it does not go through Count_Text, whose unsigned type would turn
    // that into a huge number.
    if (summary.limits_on) {
        Add_Metric(page, "oscarel_limit_state", "gauge",
                   "The latest line against the limits: -1 below, 0 within, 1 above.",
                   std::to_string(summary.limit_state));
        Add_Metric(page, "oscarel_limit_failures_total", "counter", "Lines outside the limits.",
                   Count_Text(summary.limit_failures));
    }
    // This gauge and the next are written on every page, 0 included, so an alert has a value to
    // test even before the first reading.
    Add_Metric(page, "oscarel_meter_present", "gauge",
               "1 while the meter's port is open and a record came from it in the last 3 s, else 0.",
               Is_Meter_Heard(summary, now) ? "1" : "0");
    Add_Metric(page, "oscarel_acquisition_running", "gauge",
               "1 while the latest reading is fresh: the meter is present and read, its latest reading under 3 s "
               "old; else 0, and the reading metrics are stale.",
               Is_Fresh(summary, now) ? "1" : "0");
    // No reading means no age, and then the metric is left out.
    if (const auto age = Reading_Age_Seconds(summary, now))
        Add_Metric(page, "oscarel_reading_age_seconds", "gauge", "How long ago the latest reading was taken.",
                   Format_Fixed(*age, 3));
    return page;
}
