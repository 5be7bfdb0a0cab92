#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A command line that cannot be followed: the message says what is wrong.
class Usage_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Line_Format { Csv, Jsonl };

// The readout --limits judges.
enum class Limit_Quantity { Volts, DBV, DBM, DBR };

// Everything oscarel-log is told on its command line. Durations are whole
// milliseconds; 0 means "not given".
struct Log_Options {
    bool help = false;
    bool version = false;
    std::string device;  // empty: line 4 of the settings file
    std::string settings_path = "saved_settings.cfg";
    bool settings_given = false;
    bool uncalibrated = false;
    std::int32_t impedance = 50;
    double zero_dbm = 0.0;
    std::int64_t interval_ms = 0;  // 0: a line for every record
    std::int64_t count = 0;        // 0: no limit
    std::int64_t duration_ms = 0;
    std::int64_t timeout_ms = 0;  // with --count and no --timeout: Count_Timeout_Ms
    Line_Format format = Line_Format::Csv;
    bool strict = false;
    bool force = false;
    bool quiet = false;
    bool header = false;
    bool wait = false;
    std::string output_path;     // -o FILE; empty: standard output
    std::string scpi_address;    // --scpi [ADDRESS:]PORT; empty: no SCPI server
    std::string http_address;    // --http or --metrics [ADDRESS:]PORT; empty: no HTTP server
    std::string vxi11_address;   // --vxi11[=ADDRESS]; empty: no VXI-11
    std::string hislip_address;  // --hislip [ADDRESS:]PORT; empty: no HiSLIP
    std::string name;            // --name TEXT; empty: "Oscarel on HOSTNAME"
    std::string serial;          // --serial TEXT; empty: 0
    std::int64_t average = 1;    // --average N: a line per N records, their mean
    bool offset_given = false;
    double offset_db = 0.0;  // --offset DB: an attenuator in front of the meter
    bool limits_given = false;
    double lower_limit = 0.0;
    double upper_limit = 0.0;
    Limit_Quantity quantity = Limit_Quantity::DBM;
    bool strict_limits = false;
};

// --count without --timeout gives up after this long without a reading, so
// that a script asking for "the reading now" never hangs on a silent meter.
constexpr std::int64_t Count_Timeout_Ms = 10'000;

// Throws Usage_Error. Numbers are read with the program's own number
// conversions, so a decimal comma never counts, whatever the locale.
Log_Options Parse_Log_Options(const std::vector<std::string>& arguments);

extern const char* const Log_Usage_Text;
