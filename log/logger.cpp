#include "log/logger.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/core/conversion_error.h"
#include "app/core/escaped_text.h"
#include "app/core/number_text.h"
#include "app/core/shortened_text.h"
#include "log/board_record.h"
#include "log/line_format.h"
#include "measure/core/level_offset.h"
#include "measure/core/meter_record.h"
#include "output/core/data_line.h"
#include "output/core/date_time.h"

namespace {

constexpr auto Reopen_Every = std::chrono::seconds(1);
// Records that came are handled together once this span has passed since the
// first of them. A meter at its usual few records a second is not slowed by
// it much: a line is at most this much later than its record. A faster stream
// is converted and handed to the writer in batches, at most 25 a second,
// instead of once per record: at the line's top rate those hand-overs, not
// the conversions, were most of the cost. The bytes themselves are read the
// moment they come, gathering or not: a device that vanishes takes with it
// whatever the kernel held unread, and a plain reader loses none.
constexpr auto Gather_Span = std::chrono::milliseconds(40);
// After a stop signal the lines held still go out, for at most this long: a
// reader that has stalled must not keep the program from ending.
constexpr auto Drain_After_Signal = std::chrono::seconds(1);
// A quoted record is cut to this many bytes in a message.
constexpr std::size_t Quoted_Bytes = 60;

std::string Quoted(const std::string& bytes)
{
    if (bytes.size() <= Quoted_Bytes)
        return "\"" + Escape_Text(bytes) + "\"";
    return "\"" + Escape_Text(std::string_view(bytes).substr(0, Quoted_Bytes)) + "\"... (" +
        std::to_string(bytes.size()) + " bytes)";
}

// Why a line is no reading: the window's own conversion message when the
// window could not read it either, else the form it lacks.
std::string Not_Understood_Because(const std::string& record)
{
    std::int32_t adc_value = 0;
    std::int32_t range_value = 0;
    try {
        Parse_Meter_Chunk(record, adc_value, range_value);
    } catch (const Conversion_Error& error) {
        // The message quotes the field whole, which may be kilobytes.
        return Escape_Text(Shorten_For_Display(error.Message()));
    }
    return Board_Record_Form;
}

std::string Time_Now()
{
    return Iso_8601_Time(System_Clock().Now());
}

std::string Seconds_Text(std::chrono::steady_clock::duration span)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
    return Format_General_Number(static_cast<double>(ms) / 1000.0) + " s";
}

// A header names the fields at the top: not again in a file that has lines.
bool Holds_Data(int fd)
{
    struct stat output {};
    return ::fstat(fd, &output) == 0 && S_ISREG(output.st_mode) && output.st_size > 0;
}

}  // namespace

int Take_Signals_As_Data(bool reopen_on_hangup)
{
    sigset_t taken;
    sigemptyset(&taken);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) {
        // A signal ignored from the start stays ignored: a shell does that
        // for Ctrl-C in a job run with &, and nohup for the hangup.
        struct sigaction was {};
        sigaction(signal_number, nullptr, &was);
        const bool keep_ignored = was.sa_handler == SIG_IGN && !(signal_number == SIGHUP && reopen_on_hangup);
        if (!keep_ignored)
            sigaddset(&taken, signal_number);
    }
    sigprocmask(SIG_BLOCK, &taken, nullptr);
    return ::signalfd(-1, &taken, SFD_CLOEXEC | SFD_NONBLOCK);
}

Logger::Logger(const Log_Options& options, const Readout_Inputs& calibration, Meter_Link& link, Status_Line& status,
               int output, int signals, Reading_Publisher* publisher)
    : options_(options),
      inputs_(calibration),
      link_(link),
      publisher_(publisher),
      status_line_(status),
      signals_(signals),
      writer_(output)
{
    if (options_.header && !Holds_Data(output))
        writer_.Take(std::string(Data_Line_Header) + '\n');
}

int Logger::Wait_Milliseconds(Clock::time_point now) const
{
    Clock::time_point wake = Clock::time_point::max();
    if (options_.duration_ms > 0)
        wake = std::min(wake, started_ + std::chrono::milliseconds(options_.duration_ms));
    if (options_.timeout_ms > 0)
        wake = std::min(wake, last_reading_ + std::chrono::milliseconds(options_.timeout_ms));
    if (!link_.Active())
        wake = std::min(wake, next_reopen_);
    if (wake == Clock::time_point::max())
        return -1;
    if (wake <= now)
        return 0;
    // Rounded up, so the wait never wakes just before its moment and spins.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
    return static_cast<int>(std::min<long long>(left, 24LL * 3600 * 1000));
}

int Logger::Run()
{
    started_ = Clock::now();
    last_reading_ = started_;
    next_reopen_ = started_;
    waiting_for_device_ = !link_.Active();

    while (!over_) {
        const auto now = Clock::now();
        if (options_.duration_ms > 0 && now - started_ >= std::chrono::milliseconds(options_.duration_ms))
            break;
        if (options_.timeout_ms > 0 && now - last_reading_ >= std::chrono::milliseconds(options_.timeout_ms)) {
            const std::string span = Format_General_Number(static_cast<double>(options_.timeout_ms) / 1000.0);
            if (bytes_since_reading_ == 0)
                status_line_.Error("the meter sent nothing for " + span + " s; giving up");
            else
                status_line_.Error("no reading for " + span + " s, though " + std::to_string(bytes_since_reading_) +
                                   " bytes arrived that were not the board's records (a wrong baud rate?); "
                                   "giving up");
            exit_status_ = Exit_Timeout;
            break;
        }
        if (!link_.Active() && now >= next_reopen_)
            Try_Reopen();

        pollfd watch[3] = {{signals_, POLLIN, 0},
                           {writer_.Event_Handle(), POLLIN, 0},
                           {link_.Active() ? link_.Handle() : -1, POLLIN, 0}};
        const int ready = ::poll(watch, 3, Wait_Milliseconds(Clock::now()));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (watch[0].revents != 0) {
            Take_Signal();
            continue;
        }
        if (watch[1].revents != 0)
            Check_Writer();
        if (watch[2].revents != 0 && !over_) {
            const bool still_there = Gather_Arrived();
            Handle_Arrived();
            if (!still_there)
                Went_Away();
        }
    }

    status_line_.Finish();
    Drain();
    Say_Summary();
    return exit_status_;
}

void Logger::Say_Summary()
{
    // A script that takes one reading wants no chatter; a person watching
    // the live line, or anyone whose records did not all convert or were
    // dropped, gets the sums.
    const std::string sums = std::to_string(readings_) + " readings, " + std::to_string(lines_) + " lines written, " +
        std::to_string(not_understood_) + " records not understood" +
        (dropped_ > 0 ? ", " + std::to_string(dropped_) + " records dropped (output stalled)" : std::string()) +
        (options_.limits_given ? ", " + std::to_string(limit_failures_) + " lines outside the limits" : std::string());
    if (dropped_ > 0)
        status_line_.Error(sums);
    else if (status_line_.Live() || not_understood_ > 0 || limit_failures_ > 0)
        status_line_.Message(sums);
}

void Logger::Take_Signal()
{
    signalfd_siginfo info{};
    while (::read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        const int signal_number = static_cast<int>(info.ssi_signo);
        if (signal_number == SIGWINCH) {
            status_line_.Resize();
        } else if (signal_number == SIGHUP && !options_.output_path.empty()) {
            Open_Output_Again();
        } else {
            // Every line written so far is whole; the caller ends by the
            // signal itself, so that a shell loop around it stops too.
            stop_signal_ = signal_number;
            over_ = true;
        }
    }
}

void Logger::Open_Output_Again()
{
    // logrotate has moved the file away: the lines go on into a new one.
    const int fd = ::open(options_.output_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        status_line_.Error("cannot open " + options_.output_path + " again: " + std::strerror(errno) +
                           "; the lines go on into the file open before");
        return;
    }
    writer_.Switch_To(fd);
    if (options_.header && !Holds_Data(fd))
        writer_.Take(std::string(Data_Line_Header) + '\n');
    status_line_.Message(options_.output_path + " opened again (SIGHUP)");
}

void Logger::Check_Writer()
{
    writer_.Acknowledge();
    const int failure = writer_.Failure();
    if (failure == 0 || over_)
        return;
    over_ = true;
    // EPIPE: the reader has gone (| head -1), a quiet and normal end.
    if (failure != EPIPE) {
        status_line_.Error(std::string("cannot write to ") +
                           (options_.output_path.empty() ? std::string("standard output") : options_.output_path) +
                           ": " + std::strerror(failure));
        exit_status_ = Exit_Output_Error;
    }
}

void Logger::Drain()
{
    const auto deadline = Clock::now() + Drain_After_Signal;
    while (!writer_.All_Written()) {
        int wait_ms = -1;
        if (stop_signal_ != 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                break;
            wait_ms = static_cast<int>(left);
        }
        pollfd watch[2] = {{signals_, POLLIN, 0}, {writer_.Event_Handle(), POLLIN, 0}};
        if (::poll(watch, 2, wait_ms) < 0 && errno != EINTR)
            break;
        if (watch[0].revents != 0) {
            Take_Signal();
            continue;
        }
        writer_.Acknowledge();
    }
    Check_Writer();
}

// Reads what has arrived and what arrives in the gather span after it.
// false: the device hung up or failed (what came before is kept).
bool Logger::Gather_Arrived()
{
    std::string bytes = link_.Read();
    bool gone = bytes.empty();
    if (!gone)
        bytes += link_.Gather(Gather_Span, gone);
    bytes_since_reading_ += static_cast<std::int64_t>(bytes.size());
    framer_.Append(bytes);
    return !gone;
}

void Logger::Handle_Arrived()
{
    std::string record;
    while (!over_ && framer_.Next(record))
        over_ = !Handle_Record(record);
    Hand_Over_Lines();
    status_line_.Show(readings_, not_understood_, readings_ > 0 ? &last_readouts_ : nullptr);
}

// The lines of one read go to the writer together: each of them whole, and
// none held back once its record has been read.
void Logger::Hand_Over_Lines()
{
    if (output_.empty())
        return;
    if (writer_.Take(std::move(output_))) {
        if (dropping_) {
            dropping_ = false;
            status_line_.Error("output taken again at " + Time_Now() + "; " +
                               std::to_string(dropped_ - dropping_since_) + " records were dropped");
        }
    } else {
        // Whole lines are dropped, never parts: no line is ever glued.
        lines_ -= output_lines_;
        dropped_ += output_lines_;
        if (!dropping_) {
            dropping_ = true;
            dropping_since_ = dropped_ - output_lines_;
            status_line_.Error("the output is not taken (" + std::to_string(Output_Writer::Most_Held >> 20) +
                               " MiB of lines held): dropping records from " + Time_Now());
        }
    }
    output_.clear();
    output_lines_ = 0;
    if (publisher_)
        publisher_->Count_Lines(static_cast<std::uint64_t>(lines_), static_cast<std::uint64_t>(dropped_));
}

void Logger::Went_Away()
{
    link_.Close();
    if (publisher_)
        publisher_->Set_Live(false);
    framer_.Clear();
    gone_at_ = Clock::now();
    status_line_.Message(link_.Path() + " has gone at " + Time_Now() + "; trying it again every second");
    next_reopen_ = gone_at_ + Reopen_Every;
}

void Logger::Try_Reopen()
{
    std::string why;
    if (link_.Open(why) == Open_Outcome::Open) {
        framer_.Clear();
        if (publisher_)
            publisher_->Set_Live(true);
        if (waiting_for_device_) {
            waiting_for_device_ = false;
            status_line_.Message("reading " + link_.Path() + " (115200 bit/s, 8N1)");
        } else {
            status_line_.Message(link_.Path() + " is back at " + Time_Now() + ", after " +
                                 Seconds_Text(Clock::now() - gone_at_) + "; reading again");
        }
        return;
    }
    next_reopen_ = Clock::now() + Reopen_Every;
}

// The clock's rule: lines at the first reading and then one per interval
// from it, each from the first reading at or after its moment. A moment
// missed (the meter silent) is skipped, not made up.
bool Logger::Line_Due(Clock::time_point now)
{
    if (options_.interval_ms <= 0)
        return true;
    const auto interval = std::chrono::milliseconds(options_.interval_ms);
    if (lines_ + dropped_ == 0) {
        next_line_due_ = now + interval;
        return true;
    }
    if (now < next_line_due_)
        return false;
    while (next_line_due_ <= now)
        next_line_due_ += interval;
    return true;
}

bool Logger::Handle_Record(const std::string& record)
{
    std::int32_t adc_value = 0;
    std::int32_t range_value = 0;
    if (!Read_Board_Record(record, adc_value, range_value)) {
        ++not_understood_;
        if (publisher_)
            publisher_->Count_Not_Understood();
        const std::string text = "record not understood: " + Quoted(record) + ": " + Not_Understood_Because(record);
        if (options_.strict) {
            status_line_.Error(text);
            exit_status_ = Exit_Not_Understood;
            return false;
        }
        status_line_.Message(text);
        return true;
    }
    ++readings_;
    last_reading_ = Clock::now();
    bytes_since_reading_ = 0;
    inputs_.adc_value = adc_value;
    inputs_.range_value = range_value;
    const Readouts readouts = Compute_Readouts(inputs_);
    if (publisher_)
        publisher_->Publish(inputs_);
    const Local_Time now = System_Clock().Now();
    last_readouts_ = readouts;
    Readouts line;
    if (!Line_Readouts(readouts, line) || !Line_Due(last_reading_))
        return true;
    Line_Extras extras;
    extras.averaged = options_.average > 1 ? options_.average : 0;
    extras.offset_given = options_.offset_given;
    extras.offset_db = options_.offset_db;
    const bool go_on = Judge(line, extras);
    output_ += Format_Log_Line(options_.format, line, inputs_, now, extras);
    ++output_lines_;
    ++lines_;
    return go_on && !(options_.count > 0 && lines_ >= options_.count);
}

bool Logger::Line_Readouts(const Readouts& record, Readouts& line)
{
    if (options_.average <= 1 && !options_.offset_given) {
        line = record;
        return true;
    }
    double volts = record.volts;
    if (options_.average > 1) {
        average_.Add(volts);
        if (average_.Count() < options_.average)
            return false;
        volts = average_.Mean();
        average_.Clear();
    }
    if (options_.offset_given)
        volts = Offset_Volts(volts, options_.offset_db);
    // Spelled for the range of the last record, as its line carries it.
    line = Readouts_Of_Volts(volts, inputs_.range_value, inputs_.impedance, inputs_.zero_dbm);
    return true;
}

bool Logger::Judge(const Readouts& line, Line_Extras& extras)
{
    if (!options_.limits_given)
        return true;
    const Readout_Texts values = Values_Of(line.captions);
    const std::string* text = &values.dbm;
    switch (options_.quantity) {
    case Limit_Quantity::Volts:
        text = &values.volts;
        break;
    case Limit_Quantity::DBV:
        text = &values.dbv;
        break;
    case Limit_Quantity::DBR:
        text = &values.dbr;
        break;
    case Limit_Quantity::DBM:
        break;
    }
    const Limit_Result result =
        Check_Limits(Value_Of_Readout_Text(*text), {options_.lower_limit, options_.upper_limit});
    extras.limit = Limit_Result_Name(result);
    if (publisher_)
        publisher_->Publish_Limit(result);
    if (result == Limit_Result::Pass)
        return true;
    ++limit_failures_;
    if (!options_.strict_limits)
        return true;
    status_line_.Error("a line outside the limits: " + *text);
    exit_status_ = Exit_Limit_Failed;
    return false;
}
