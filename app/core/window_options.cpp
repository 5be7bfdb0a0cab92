/*
 * Turns the window's arguments into a Window_Options and builds the usage text, both from one
 * constant table. A row points at the member that receives its option's value or presence, so the
 * parser stores through the row and names no option itself. Parsing stops at the first argument it
 * cannot use and reports it in the error member, with the options before it already stored.
 */
#include "app/core/window_options.h"

#include <algorithm>
#include <array>

namespace {

// Each row sets exactly one of `text` and `flag`. The parser tests `flag` first and otherwise
// stores through `text`, so a row with neither would go through a null member pointer.
struct Option_Row {
    const char* name;
    // Empty for an option that takes no value.
    const char* value;
    const char* what;
    // Where the option's value or presence goes.
    std::optional<std::string> Window_Options::*text = nullptr;
    bool Window_Options::*flag = nullptr;
    // The value of an option given without one ("--vxi11"); null when the
    // value must be given.
    const char* without_value = nullptr;
};

const std::array Option_Rows{
    Option_Row{"--scpi", "[ADDRESS:]PORT", "answer SCPI over TCP (on 127.0.0.1 unless ADDRESS is given)",
               &Window_Options::scpi_address, nullptr},
    Option_Row{"--metrics", "[ADDRESS:]PORT", "serve Prometheus metrics at /metrics (127.0.0.1 unless ADDRESS)",
               &Window_Options::metrics_address, nullptr},
    Option_Row{"--vxi11", "[=ADDRESS]", "answer VXI-11, through rpcbind or port 111 (127.0.0.1 unless ADDRESS)",
               &Window_Options::vxi11_address, nullptr, "127.0.0.1"},
    Option_Row{"--hislip", "[ADDRESS:]PORT", "answer HiSLIP (127.0.0.1 unless ADDRESS)",
               &Window_Options::hislip_address, nullptr},
    Option_Row{"--name", "TEXT", "the instrument's name in *IDN? and on the network", &Window_Options::name, nullptr},
    Option_Row{"--serial", "TEXT", "the serial number *IDN? answers", &Window_Options::serial, nullptr},
    Option_Row{"--connect", "",
               "press \"Connect to 8920A\" once the splash has gone, with the meter port of "
               "saved_settings.cfg",
               nullptr, &Window_Options::connect},
    Option_Row{"--help", "", "this text", nullptr, &Window_Options::help},
    Option_Row{"--version", "", "the version", nullptr, &Window_Options::version},
};

// A value that may be left out is joined without a space, since its text brings its own "=":
// "--vxi11[=ADDRESS]" but "--serial TEXT".
std::string Shown_Name(const Option_Row& row)
{
    std::string shown = row.name;
    if (*row.value != '\0')
        shown += std::string(row.without_value ? "" : " ") + row.value;
    return shown;
}

}  // namespace

Window_Options Parse_Window_Options(const std::vector<std::string>& arguments)
{
    Window_Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        std::optional<std::string> value;
        // Only the first "=" splits, so "--name=a=b" gives "a=b", and "--name=" gives a value that
        // is present but empty.
        if (const auto equals = option.find('='); option.starts_with("--") && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
        }
        const auto row = std::find_if(Option_Rows.begin(), Option_Rows.end(),
                                      [&](const Option_Row& candidate) { return option == candidate.name; });
        // A flag refuses even an empty value: "--help=" is reported as unknown.
        if (row == Option_Rows.end() || (row->flag && value)) {
            options.error = "unknown argument \"" + arguments[i] + "\" (--help lists the options)";
            return options;
        }
        if (row->flag) {
            options.*(row->flag) = true;
            continue;
        }
        // Filled in before the next argument is looked at, so "--vxi11 HOST" keeps the default and
        // HOST is then rejected as unknown.
        if (!value && row->without_value)
            value = row->without_value;
        if (!value) {
            if (i + 1 >= arguments.size()) {
                options.error = std::string(row->name) + " needs " + row->value;
                return options;
            }
            // Taken whatever it looks like: "--name --help" sets the name to "--help".
            value = arguments[++i];
        }
        options.*(row->text) = *value;
    }
    return options;
}

std::string Window_Usage_Text()
{
    std::size_t width = 0;
    for (const Option_Row& row : Option_Rows)
        width = std::max(width, Shown_Name(row).size());
    std::string text = "usage: oscarel [options]\n"
                       "\n"
                       "The window for the 8920A RF voltmeter. It reads and writes saved_settings.cfg\n"
                       "and Results.txt in the folder it is started in.\n"
                       "\n"
                       "options:\n";
    for (const Option_Row& row : Option_Rows) {
        const std::string shown = Shown_Name(row);
        // The longest name, "--metrics [ADDRESS:]PORT", makes the width 24, so "--help" is
        // followed by 20 spaces.
        text += "  " + shown + std::string(width - shown.size() + 2, ' ') + row.what + "\n";
    }
    return text;
}
