// oscarel-log: reads the 8920A from a terminal or a script and writes one line
// per record, converted by the same code as the Oscarel window.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "log/calibration_source.h"
#include "log/log_options.h"
#include "log/logger.h"
#include "log/meter_link.h"
#include "log/status_line.h"

#ifndef OSCAREL_VERSION
#define OSCAREL_VERSION "unknown"
#endif

namespace {

int Exit_Status_Of(Open_Outcome outcome)
{
    switch (outcome) {
    case Open_Outcome::Open:
        return Exit_Done;
    case Open_Outcome::Missing:
        return Exit_No_Device;
    case Open_Outcome::No_Permission:
        return Exit_No_Permission;
    case Open_Outcome::In_Use:
        return Exit_In_Use;
    case Open_Outcome::Failed:
        break;
    }
    return Exit_Port_Error;
}

}  // namespace

int main(int argc, char** argv)
{
    // A reader that has gone shows as EPIPE on the write, which ends the run
    // quietly instead of killing it.
    std::signal(SIGPIPE, SIG_IGN);
    Status_Line status;

    Log_Options options;
    try {
        options = Parse_Log_Options(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const Usage_Error& error) {
        status.Message(std::string(error.what()) + " (--help lists the options)");
        return Exit_Usage;
    }
    if (options.help) {
        std::fputs(Log_Usage_Text, stdout);
        return Exit_Done;
    }
    if (options.version) {
        std::fputs("oscarel-log " OSCAREL_VERSION "\nLicence: GPL-3.0-or-later\n", stdout);
        return Exit_Done;
    }

    const Calibration_Source source = Load_Calibration(options);
    if (options.settings_given && !source.file_read) {
        status.Message("cannot use --settings " + options.settings_path + ": " + source.description);
        return Exit_Usage;
    }
    std::string device = options.device;
    if (device.empty()) {
        device = source.meter_port;
        if (device.empty()) {
            status.Message("no DEVICE given, and " + options.settings_path + " names none on its line 4");
            return Exit_Usage;
        }
    }
    status.Message(source.description);

    Meter_Link link(device, options.force);
    std::string why;
    const Open_Outcome outcome = link.Open(why);
    if (outcome != Open_Outcome::Open) {
        status.Message(why);
        return Exit_Status_Of(outcome);
    }
    status.Message("reading " + link.Path() + " (115200 bit/s, 8N1)");

    const Readout_Inputs inputs{.calibrated = source.calibrated,
                                .cal_m = source.cal_m,
                                .cal_b = source.cal_b,
                                .cal_range = source.cal_range,
                                .impedance = options.impedance,
                                .zero_dbm = options.zero_dbm};
    Logger logger(options, inputs, link, status);
    return logger.Run();
}
