#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "log/line_format.h"
#include "log/log_options.h"
#include "log/meter_link.h"
#include "log/output_writer.h"
#include "log/record_framer.h"
#include "log/status_line.h"
#include "measure/core/limit_check.h"
#include "measure/core/reading_average.h"
#include "measure/core/readouts.h"
#include "remote/core/reading_publisher.h"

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
    Exit_Not_Terminal = 9,
    Exit_Cannot_Listen = 10,
    Exit_Limit_Failed = 11,
};

// The stop signals and SIGWINCH, blocked and taken as data on the returned
// descriptor, so that one wait covers them and the meter and a line is never
// cut short by a handler. Called before any thread starts, so that every
// thread has them blocked. reopen_on_hangup: SIGHUP opens -o FILE anew.
int Take_Signals_As_Data(bool reopen_on_hangup);

// Reads records from the meter link and writes a line for each, until
// --count, --duration, --timeout, --strict, a reader that has gone or a
// signal (SIGINT, SIGTERM; SIGHUP unless -o FILE) ends it. It sleeps in the
// kernel between records: a silent meter costs nothing. A link that is not
// open (gone, or --wait) is tried every second.
class Logger {
public:
    // output: where the lines go (standard output or -o FILE); signals: from
    // Take_Signals_As_Data; publisher: where each reading is published for the
    // network services, or null.
    Logger(const Log_Options& options, const Readout_Inputs& calibration, Meter_Link& link, Status_Line& status,
           int output, int signals, Reading_Publisher* publisher = nullptr);

    // Returns the exit status.
    int Run();

    // The signal that ended the run, 0 if none: the caller ends by it.
    int Stop_Signal() const { return stop_signal_; }

private:
    using Clock = std::chrono::steady_clock;

    bool Gather_Arrived();
    void Handle_Arrived();
    void Went_Away();
    void Try_Reopen();
    void Take_Signal();
    void Open_Output_Again();
    // false: the run is over, with exit_status_ set.
    bool Handle_Record(const std::string& record);
    // The line's readouts: the record's, or its block's mean, offset.
    // false: the line is not due yet.
    bool Line_Readouts(const Readouts& record, Readouts& line);
    // false: the run is over (--strict-limits).
    bool Judge(const Readouts& line, Line_Extras& extras);
    bool Line_Due(Clock::time_point now);
    void Hand_Over_Lines();
    // After the end: what is held goes out, as long as the reader takes it.
    void Drain();
    void Check_Writer();
    void Say_Summary();
    int Wait_Milliseconds(Clock::time_point now) const;

    const Log_Options& options_;
    Readout_Inputs inputs_;
    Meter_Link& link_;
    Reading_Publisher* publisher_;
    Status_Line& status_line_;
    Record_Framer framer_;
    int signals_;
    Output_Writer writer_;

    Clock::time_point started_;
    Clock::time_point last_reading_;
    Clock::time_point next_reopen_;
    Clock::time_point gone_at_;
    Clock::time_point next_line_due_;
    bool waiting_for_device_ = false;
    std::int64_t bytes_since_reading_ = 0;
    std::int64_t readings_ = 0;
    std::int64_t not_understood_ = 0;
    std::int64_t lines_ = 0;
    std::int64_t dropped_ = 0;
    std::int64_t dropping_since_ = 0;  // dropped_ when the present run of drops began
    bool dropping_ = false;
    Readouts last_readouts_;
    Reading_Average average_;
    std::int64_t limit_failures_ = 0;
    std::string output_;  // the lines of the records of one read
    std::int64_t output_lines_ = 0;
    int exit_status_ = Exit_Done;
    int stop_signal_ = 0;
    bool over_ = false;
};
