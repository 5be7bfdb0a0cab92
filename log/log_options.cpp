/*
 * Turns the argument list into a filled Log_Options, or throws Usage_Error at the first thing that
 * cannot be followed. One pass sorts each argument into DEVICE, the end-of-options mark or an
 * option, and small converters check the text of most values before it is stored. Rules that tie
 * two options together wait until the pass is over, so the order on the command line does not
 * matter to them. Several fields use 0 or an empty string for "not given", so the converters and
 * checks keep a given value from looking like that.
 */
#include "log/log_options.h"

#include <cmath>

#include "app/core/conversion_error.h"
#include "app/core/number_parse.h"
#include "app/core/number_text.h"
#include "measure/core/level_offset.h"
#include "measure/core/readouts.h"
#include "remote/core/instrument_identity.h"
#include "remote/core/listen_address.h"
#include "remote/core/remote_services.h"

// The parser below does not read this text, so a new option or changed default has to be written
// in both places. The impedances are spelled out here, while the parser takes them from
// Impedance_Choices; the 10 seconds are Count_Timeout_Ms.
const char* const Log_Usage_Text = "usage: oscarel-log [OPTIONS] [DEVICE]\n"
                                   "\n"
                                   "Reads the 8920A's records from DEVICE (115200 bit/s, 8N1; COM1 is /dev/ttyS0)\n"
                                   "and writes one line per record to standard output, converted exactly as the\n"
                                   "Oscarel window converts it. Without DEVICE, line 4 of the settings file.\n"
                                   "\n"
                                   "options:\n"
                                   "  --settings FILE      calibration (and device) from FILE\n"
                                   "                       (default: saved_settings.cfg in this folder)\n"
                                   "  --uncalibrated       use no calibration\n"
                                   "  --impedance Z        ohms for dBm: 50 75 93 110 124 135 150 300 600 900\n"
                                   "                       1000 1200 5000 10000 (default 50)\n"
                                   "  --zero DBM           the dBm that reads as 0 dBr (default 0)\n"
                                   "  --format csv|jsonl   csv: the data file's lines (default); jsonl: JSON objects\n"
                                   "  --interval SECONDS   a line per interval, kept to the clock, the latest reading\n"
                                   "  --count N            end after N lines (--count 1: the reading now)\n"
                                   "  --duration SECONDS   end after this long\n"
                                   "  --timeout SECONDS    give up after this long without a reading\n"
                                   "                       (default with --count: 10)\n"
                                   "  --strict             end at the first record that does not convert\n"
                                   "  --average N          a line per N records: their mean voltage, the time\n"
                                   "                       of the last\n"
                                   "  --offset DB          an attenuator of DB in front of the meter: the volts\n"
                                   "                       times 10^(DB/20), every dB value DB higher\n"
                                   "  --limits LOW:HIGH    judge each line: \"limit\" in jsonl, failures counted\n"
                                   "  --quantity dBm|dBV|dBr|V  what --limits judges (default dBm)\n"
                                   "  --strict-limits      end at the first line outside the limits\n"
                                   "  --force              read even when another program has the device open\n"
                                   "  --wait               wait for a DEVICE that is not there yet\n"
                                   "  -o, --output FILE    append the lines to FILE, opened anew on SIGHUP\n"
                                   "  --header             csv: a first line naming the fields\n"
                                   "  --quiet              no messages on standard error but errors\n"
                                   "  --scpi [ADDR:]PORT   also answer SCPI over TCP (man oscarel-scpi)\n"
                                   "  --http [ADDR:]PORT   also serve the live page at /, the readings at /events\n"
                                   "                       and /reading.json, Prometheus metrics at /metrics\n"
                                   "  --metrics [ADDR:]PORT  the same server as --http\n"
                                   "  --vxi11[=ADDR]       also serve VXI-11 (TCPIP0::HOST::INSTR); needs rpcbind\n"
                                   "                       or the right to bind port 111\n"
                                   "  --hislip [ADDR:]PORT also serve HiSLIP (TCPIP0::HOST::hislip0::INSTR on 4880)\n"
                                   "                       (all: 127.0.0.1 unless ADDR is given)\n"
                                   "  --name TEXT          the bench's name (default: Oscarel on HOSTNAME)\n"
                                   "  --serial TEXT        the serial number *IDN? gives (default 0)\n"
                                   "  --help, --version\n"
                                   "\n"
                                   "exit status: 0 done, 1 port error, 2 usage error, 3 timeout, 4 no such device,\n"
                                   "5 no permission, 6 device in use, 7 record not understood (--strict),\n"
                                   "8 standard output cannot be written, 9 DEVICE is not a terminal,\n"
                                   "10 cannot listen on the --scpi, --http, --vxi11 or --hislip address,\n"
                                   "11 a line outside the limits (--strict-limits)\n";

namespace {

// Compares spelling, not value: "50" is taken, but "50.0" and "050" are refused.
std::int32_t Impedance_Of(const std::string& text)
{
    for (const char* ohms : Impedance_Choices) {
        if (text == ohms)
            return Parse_Integer(ohms);
    }
    // Reached only when nothing matched. The message lists the same table the loop searched, so
    // the two cannot drift apart.
    std::string choices;
    for (const char* ohms : Impedance_Choices)
        choices += std::string(choices.empty() ? "" : " ") + ohms;
    throw Usage_Error("--impedance must be one of " + choices + ", not \"" + text + "\"");
}

// Parses the address only to test it and hands back the text as typed, so a bad address is a usage
// error before anything is opened.
std::string Listen_Address_Of(const std::string& option, const std::string& text)
{
    std::string error;
    if (!Parse_Listen_Address(text, error))
        throw Usage_Error(option + ": " + error);
    return text;
}

// An empty fault means the text is accepted. The flag is true for --serial, whose text goes into
// the *IDN? answer, and false for --name.
std::string Identity_Text_Of(const std::string& option, const std::string& text, bool in_identification)
{
    if (const std::string fault = Identity_Text_Fault(option, text, in_identification); !fault.empty())
        throw Usage_Error(fault);
    return text;
}

// Turns the conversion's own exception into a Usage_Error that names the option, so a caller of
// the parser has one type to catch for a bad number. It checks no range; that is left to the
// callers.
long double Number_Of(const std::string& option, const std::string& text)
{
    try {
        return Parse_Float(text);
    } catch (const Conversion_Error&) {
        throw Usage_Error(option + " needs a number (with \".\" for decimals), not \"" + text + "\"");
    }
}

// Seconds to whole milliseconds; at least one, and no more than a year.
std::int64_t Milliseconds_Of(const std::string& option, const std::string& text)
{
    const long double seconds = Number_Of(option, text);
    // Written as "not above 0" so that a NaN, which fails every comparison, is refused too. The
    // upper bound is tested before rounding, which keeps the product within what llround can
    // return: 366 days are 31,622,400,000 ms, too many for 32 bits but not for 64.
    if (!(seconds > 0.0L) || seconds > 366.0L * 86400.0L)
        throw Usage_Error(option + " needs a number of seconds above 0, not \"" + text + "\"");
    const auto ms = static_cast<std::int64_t>(std::llround(seconds * 1000.0L));
    // "0.0004" is 0.4 ms and rounds to 0, which in Log_Options would mean "not given"; it becomes
    // 1 instead. "1.5" gives 1500.
    return ms < 1 ? 1 : ms;
}

// Shared by the two refusals in Count_Of. It must not return, because the digit loop would
// otherwise go on with the character it has just refused.
[[noreturn]] void Refuse_Count(const std::string& option, const std::string& text)
{
    throw Usage_Error(option + " needs a whole number above 0, not \"" + text + "\"");
}

// Takes decimal digits only, so a sign, a space or a decimal point is refused. Leading zeros are
// allowed: "007" is 7.
std::int64_t Count_Of(const std::string& option, const std::string& text)
{
    std::int64_t n = 0;
    for (char c : text) {
        // The size is tested before the next digit is added, so n never passes 10,000,000,000,009
        // and the multiplication cannot overflow 64 bits.
        if (c < '0' || c > '9' || n > 1'000'000'000'000LL)
            Refuse_Count(option, text);
        n = n * 10 + (c - '0');
    }
    // Catches "0" and "000", and also an empty text, for which the loop never runs.
    if (n < 1)
        Refuse_Count(option, text);
    return n;
}

// Splits at the first colon, so "-3:3" gives -3 and 3. The flag is set last, once both numbers
// have converted and are in order.
void Take_Limits(const std::string& text, Log_Options& options)
{
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        throw Usage_Error("--limits is LOW:HIGH, not \"" + text + "\"");
    options.lower_limit = static_cast<double>(Number_Of("--limits", text.substr(0, colon)));
    options.upper_limit = static_cast<double>(Number_Of("--limits", text.substr(colon + 1)));
    // Equal limits are allowed and leave a band of one value. The negated form also refuses a NaN
    // on either side. The comparison is made on the doubles that are stored, the same ones the
    // lines are judged by.
    if (!(options.lower_limit <= options.upper_limit))
        throw Usage_Error("--limits needs LOW no higher than HIGH, not \"" + text + "\"");
    options.limits_given = true;
}

// The match is case-sensitive: "dBm" is taken, "dbm" is refused.
Limit_Quantity Quantity_Of(const std::string& text)
{
    if (text == "dBm")
        return Limit_Quantity::DBM;
    if (text == "dBV")
        return Limit_Quantity::DBV;
    if (text == "dBr")
        return Limit_Quantity::DBR;
    if (text == "V")
        return Limit_Quantity::Volts;
    throw Usage_Error("--quantity is dBm, dBV, dBr or V, not \"" + text + "\"");
}

}  // namespace

Log_Options Parse_Log_Options(const std::vector<std::string>& arguments)
{
    Log_Options options;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        // A lone "-" and an empty argument count as DEVICE, as does everything after "--". The
        // size test stands before option[0] so that an empty argument is never indexed.
        if (options_ended || option.size() < 2 || option[0] != '-') {
            if (!options.device.empty())
                throw Usage_Error("only one DEVICE, not also \"" + option + "\"");
            if (option.empty())
                throw Usage_Error("the DEVICE is empty");
            options.device = option;
            continue;
        }
        // Only the first "--" ends the options; a later one is taken as the DEVICE.
        if (option == "--") {
            options_ended = true;
            continue;
        }
        std::string value;
        bool has_value = false;
        // Splits at the first "=", so "--output=a=b" is the option --output with the value "a=b".
        // Cutting the option down lets the comparisons and messages below use its bare name.
        if (const auto equals = option.find('='); equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
            has_value = true;
        }
        // Without "=", this steps i past the next argument, so it may be called only once per
        // option. That argument is taken whatever it looks like, which is what lets "--zero -10"
        // work.
        const auto take_value = [&]() -> std::string {
            if (has_value)
                return value;
            if (i + 1 >= arguments.size())
                throw Usage_Error(option + " needs a value");
            return arguments[++i];
        };
        // Makes "--quiet=1" an error instead of dropping the "1" unseen.
        const auto no_value = [&] {
            if (has_value)
                throw Usage_Error(option + " takes no value");
        };
        // Help does not end the pass: a mistake later on the line still throws.
        if (option == "--help" || option == "-h") {
            no_value();
            options.help = true;
        } else if (option == "--version") {
            no_value();
            options.version = true;
        } else if (option == "--settings") {
            options.settings_path = take_value();
            options.settings_given = true;
        } else if (option == "--uncalibrated") {
            no_value();
            options.uncalibrated = true;
        } else if (option == "--impedance") {
            options.impedance = Impedance_Of(take_value());
        } else if (option == "--zero") {
            options.zero_dbm = static_cast<double>(Number_Of(option, take_value()));
        } else if (option == "--format") {
            const std::string format = take_value();
            if (format == "csv")
                options.format = Line_Format::Csv;
            else if (format == "jsonl")
                options.format = Line_Format::Jsonl;
            else
                throw Usage_Error("--format is csv or jsonl, not \"" + format + "\"");
        } else if (option == "--interval") {
            options.interval_ms = Milliseconds_Of(option, take_value());
        } else if (option == "--count") {
            // Counts lines, not records: "--average 5 --count 2" without an interval ends after
            // ten converted records.
            options.count = Count_Of(option, take_value());
        } else if (option == "--average") {
            // "--average 1" equals leaving the option out: the logger averages only above 1, and
            // the jsonl line then has no "averaged".
            options.average = Count_Of(option, take_value());
        } else if (option == "--offset") {
            // Kept in a variable because the message below needs the text again and a second
            // take_value would eat another argument.
            const std::string text = take_value();
            options.offset_db = static_cast<double>(Number_Of(option, text));
            if (!(std::fabs(options.offset_db) <= Most_Level_Offset_dB))
                throw Usage_Error("--offset needs dB from -200 to 200, not \"" + text + "\"");
            // A flag of its own, since 0 dB is a valid offset: "--offset 0" still puts "offset_dB"
            // into each jsonl line.
            options.offset_given = true;
        } else if (option == "--limits") {
            Take_Limits(take_value(), options);
        } else if (option == "--quantity") {
            options.quantity = Quantity_Of(take_value());
        } else if (option == "--strict-limits") {
            no_value();
            options.strict_limits = true;
        } else if (option == "--duration") {
            options.duration_ms = Milliseconds_Of(option, take_value());
        } else if (option == "--timeout") {
            options.timeout_ms = Milliseconds_Of(option, take_value());
        } else if (option == "--strict") {
            no_value();
            options.strict = true;
        } else if (option == "--force") {
            no_value();
            options.force = true;
        } else if (option == "--quiet" || option == "-q") {
            no_value();
            options.quiet = true;
        } else if (option == "--header") {
            no_value();
            options.header = true;
        } else if (option == "--wait") {
            no_value();
            options.wait = true;
        } else if (option == "--scpi") {
            options.scpi_address = Listen_Address_Of(option, take_value());
        } else if (option == "--http" || option == "--metrics") {
            const std::string address = Listen_Address_Of(option, take_value());
            // Giving the same address twice is fine; the comparison is of the text as typed.
            if (!options.http_address.empty() && options.http_address != address)
                throw Usage_Error("--http and --metrics name one server: give it one address");
            options.http_address = address;
        } else if (option == "--hislip") {
            options.hislip_address = Listen_Address_Of(option, take_value());
        } else if (option == "--vxi11") {
            // The value only after "=": "--vxi11 /dev/ttyUSB0" names the device.
            options.vxi11_address = has_value ? value : "127.0.0.1";
            if (const std::string fault = Vxi11_Address_Fault(options.vxi11_address); !fault.empty())
                throw Usage_Error(fault);
        } else if (option == "--name") {
            options.name = Identity_Text_Of(option, take_value(), false);
        } else if (option == "--serial") {
            options.serial = Identity_Text_Of(option, take_value(), true);
        } else if (option == "--output" || option == "-o") {
            options.output_path = take_value();
            // An empty path means standard output in Log_Options, so an empty file name would send
            // the lines there without a word.
            if (options.output_path.empty())
                throw Usage_Error(option + " needs a file name");
        } else {
            throw Usage_Error("unknown option " + option);
        }
    }
    // Checked after the loop because --format may come after --header.
    if (options.header && options.format != Line_Format::Csv)
        throw Usage_Error("--header is for --format csv; JSON lines name their fields");
    if (options.strict_limits && !options.limits_given)
        throw Usage_Error("--strict-limits needs --limits LOW:HIGH");
    // Fills in the default only where no timeout was given; 0 can mean nothing else, as
    // Milliseconds_Of returns at least 1. "--count 1" gets 10000 ms, "--count 1 --timeout 0.5"
    // keeps 500, and without --count the logger waits without limit.
    if (options.count > 0 && options.timeout_ms == 0)
        options.timeout_ms = Count_Timeout_Ms;
    return options;
}
