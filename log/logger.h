#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "log/log_options.h"
#include "log/meter_link.h"
#include "log/record_framer.h"
#include "log/status_line.h"
#include "measure/core/readouts.h"
#include "output/core/date_time.h"

// Exit statuses, as the manual page lists them.
enum Exit_Status : int {
    Exit_Done = 0,
    Exit_Port_Error = 1,
    Exit_Usage = 2,
    Exit_Timeout = 3,
    Exit_No_Device = 4,
    Exit_No_Permission = 5,
    Exit_In_Use = 6,
    Exit_Not_Understood = 7,
    Exit_Output_Error = 8,
};

// Reads records from an open meter link and writes a line for each, until
// --count, --duration, --timeout, --strict, a closed stdout or a signal
// (SIGINT, SIGTERM, SIGHUP) ends it. It sleeps in the kernel between
// records: a silent meter costs nothing.
class Logger {
public:
    Logger(const Log_Options& options, const Readout_Inputs& calibration, Meter_Link& link, Status_Line& status);

    // Returns the exit status.
    int Run();

private:
    using Clock = std::chrono::steady_clock;

    bool Take_Arrived();
    void Went_Away();
    void Try_Reopen();
    // false: the run is over, with status_ set.
    bool Handle_Record(const std::string& record);
    // false: the reader has gone, or stdout failed (exit_status_ says which).
    bool Write_Output();
    int Wait_Milliseconds(Clock::time_point now) const;

    const Log_Options& options_;
    Readout_Inputs inputs_;
    Meter_Link& link_;
    Status_Line& status_line_;
    Record_Framer framer_;

    Clock::time_point started_;
    Clock::time_point last_bytes_;
    Clock::time_point next_reopen_;
    Date_Time last_line_time_ = 0.0;  // as the data file's Last_Save_Time
    std::int64_t readings_ = 0;
    std::int64_t not_understood_ = 0;
    std::int64_t lines_ = 0;
    Readouts last_readouts_;
    std::string output_;  // the lines of the records of one read
    int exit_status_ = Exit_Done;
    bool over_ = false;
};
