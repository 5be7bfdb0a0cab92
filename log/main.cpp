// oscarel-log: reads the 8920A from a terminal or a script and writes one line
// per record, converted by the same code as the Oscarel window.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/core/standard_descriptors.h"
#include "log/calibration_source.h"
#include "log/log_options.h"
#include "log/logger.h"
#include "log/meter_link.h"
#include "log/status_line.h"
#include "remote/core/remote_services.h"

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
    case Open_Outcome::Not_Terminal:
        return Exit_Not_Terminal;
    case Open_Outcome::Failed:
        break;
    }
    return Exit_Port_Error;
}

// Ends the process by the signal, as if it had not been taken: the shell
// around it sees the signal, and a loop of runs stops at Ctrl-C.
[[noreturn]] void End_By(int signal_number)
{
    std::signal(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    std::raise(signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    // Not reached for the signals taken; kept for the compiler.
    std::_Exit(128 + signal_number);
}

// The network services speak from their own threads, a whole line at a time.
void Say_From_Service(const std::string& line)
{
    std::fprintf(stderr, "oscarel-log: %s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    // First of all, so that the port can never become descriptor 0, 1 or 2.
    const Closed_Standard_Descriptors closed = Fill_Closed_Standard_Descriptors();
    // A reader that has gone shows as EPIPE on the write, which ends the run
    // quietly instead of killing it.
    std::signal(SIGPIPE, SIG_IGN);
    Status_Line status;

    Log_Options options;
    try {
        options = Parse_Log_Options(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const Usage_Error& error) {
        status.Error(std::string(error.what()) + " (--help lists the options)");
        return Exit_Usage;
    }
    if (closed.output && (options.output_path.empty() || options.help || options.version)) {
        status.Error("standard output is closed: nowhere to write the lines");
        return Exit_Output_Error;
    }
    if (options.help) {
        std::fputs(Log_Usage_Text, stdout);
        return Exit_Done;
    }
    if (options.version) {
        std::fputs("oscarel-log " OSCAREL_VERSION "\nLicence: GPL-3.0-or-later\n", stdout);
        return Exit_Done;
    }
    status.Set_Quiet(options.quiet);

    const Calibration_Source source = Load_Calibration(options);
    if (options.settings_given && !source.fault.empty()) {
        status.Error("cannot use --settings " + options.settings_path + ": " + source.fault);
        return Exit_Usage;
    }
    std::string device = options.device;
    if (device.empty()) {
        device = source.meter_port;
        if (device.empty()) {
            status.Error("no DEVICE given, and " + options.settings_path + " names none on its line 4");
            return Exit_Usage;
        }
    }

    int output = STDOUT_FILENO;
    if (!options.output_path.empty()) {
        output = ::open(options.output_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (output < 0) {
            status.Error("cannot open " + options.output_path + ": " + std::strerror(errno));
            return Exit_Output_Error;
        }
    }
    status.Set_Live(Output_Stays_Off_The_Terminal(output));
    status.Message(source.description);

    Meter_Link link(device, options.force);
    std::string why;
    const Open_Outcome outcome = link.Open(why);
    if (outcome == Open_Outcome::Missing && options.wait) {
        status.Message("waiting for " + link.Path() + " to appear");
    } else if (outcome != Open_Outcome::Open) {
        status.Error(why);
        return Exit_Status_Of(outcome);
    } else {
        status.Message("reading " + link.Path() + " (115200 bit/s, 8N1)");
    }

    const Readout_Inputs inputs{.calibrated = source.calibrated,
                                .cal_m = source.cal_m,
                                .cal_b = source.cal_b,
                                .cal_range = source.cal_range,
                                .impedance = options.impedance,
                                .zero_dbm = options.zero_dbm};
    // After the signals are blocked: the servers' threads inherit the mask,
    // so the signals come to the logger's descriptor alone.
    const int signals = Take_Signals_As_Data(!options.output_path.empty());
    Remote_Services services;
    const Remote_Options remote{.scpi_address = options.scpi_address,
                                .http_address = options.http_address,
                                .vxi11_address = options.vxi11_address,
                                .hislip_address = options.hislip_address,
                                .identity = Program_Identity(OSCAREL_VERSION, options.name, options.serial),
                                .scaling = {options.impedance, options.zero_dbm}};
    if (std::string error; !services.Start(remote, Say_From_Service, error)) {
        status.Error(error);
        return Exit_Cannot_Listen;
    }
    if (services.Publisher()) {
        services.Publisher()->Set_Device(link.Path());
        if (link.Active())
            services.Publisher()->Set_Live(true);
    }
    Logger logger(options, inputs, link, status, output, signals, services.Publisher());
    const int exit_status = logger.Run();
    if (logger.Stop_Signal() != 0) {
        link.Close();
        services.Stop();
        End_By(logger.Stop_Signal());
    }
    return exit_status;
}
