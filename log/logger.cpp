#include "log/logger.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "app/core/conversion_error.h"
#include "app/core/number_text.h"
#include "app/core/write_all.h"
#include "log/line_format.h"
#include "measure/core/meter_record.h"
#include "output/core/file_sink.h"
#include "tools/escaped_text.h"

namespace {

constexpr auto Reopen_Every = std::chrono::seconds(1);
// After records came, the next wait starts this much later. A meter at its
// usual few records a second is not slowed by it: each record is handled the
// moment it comes. A faster stream is taken in batches of this span, at most
// 25 wakes a second, instead of one wake per record: at the line's top rate
// the wakes, not the conversions, were most of the cost. A line is then at
// most this much later than its record; a silent meter still costs nothing.
constexpr int Gather_Ms = 40;
// A quoted record is cut to this many bytes in a message.
constexpr std::size_t Quoted_Bytes = 60;

std::string Quoted(const std::string& bytes)
{
    if (bytes.size() <= Quoted_Bytes)
        return "\"" + Escape_Text(bytes) + "\"";
    return "\"" + Escape_Text(std::string_view(bytes).substr(0, Quoted_Bytes)) + "\"... (" +
        std::to_string(bytes.size()) + " bytes)";
}

// The stop signals arrive as data on a descriptor, so the one wait covers
// them and the meter, and a line is never cut short by a handler.
int Stop_Signal_Descriptor()
{
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    return ::signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
}

}  // namespace

Logger::Logger(const Log_Options& options, const Readout_Inputs& calibration, Meter_Link& link, Status_Line& status)
    : options_(options),
      inputs_(calibration),
      link_(link),
      status_line_(status)
{
}

int Logger::Wait_Milliseconds(Clock::time_point now) const
{
    Clock::time_point wake = Clock::time_point::max();
    if (options_.duration_ms > 0)
        wake = std::min(wake, started_ + std::chrono::milliseconds(options_.duration_ms));
    if (options_.timeout_ms > 0)
        wake = std::min(wake, last_bytes_ + std::chrono::milliseconds(options_.timeout_ms));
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
    const int stop_fd = Stop_Signal_Descriptor();
    started_ = Clock::now();
    last_bytes_ = started_;
    next_reopen_ = started_;

    while (!over_) {
        const auto now = Clock::now();
        if (options_.duration_ms > 0 && now - started_ >= std::chrono::milliseconds(options_.duration_ms))
            break;
        if (options_.timeout_ms > 0 && now - last_bytes_ >= std::chrono::milliseconds(options_.timeout_ms)) {
            status_line_.Message("the meter sent nothing for " +
                                 Format_General_Number(static_cast<double>(options_.timeout_ms) / 1000.0) +
                                 " s; giving up");
            exit_status_ = Exit_Timeout;
            break;
        }
        if (!link_.Active() && now >= next_reopen_)
            Try_Reopen();

        pollfd watch[2] = {{stop_fd, POLLIN, 0}, {link_.Active() ? link_.Handle() : -1, POLLIN, 0}};
        const int ready = ::poll(watch, 2, Wait_Milliseconds(Clock::now()));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (watch[0].revents != 0)
            break;  // Ctrl-C, SIGTERM or SIGHUP: every line written so far is whole
        if (watch[1].revents != 0) {
            if (!Take_Arrived()) {
                Went_Away();
            } else if (!over_) {
                // Only the stop signals can cut the gathering short.
                ::poll(watch, 1, Gather_Ms);
            }
        }
    }

    status_line_.Finish();
    // A script that takes one reading wants no chatter; a person at a
    // terminal, or anyone whose records did not all convert, gets the sums.
    if (status_line_.Live() || not_understood_ > 0)
        status_line_.Message(std::to_string(readings_) + " readings, " + std::to_string(lines_) + " lines written, " +
                             std::to_string(not_understood_) + " records not understood");
    if (stop_fd >= 0)
        ::close(stop_fd);
    return exit_status_;
}

// false: the device hung up or failed.
bool Logger::Take_Arrived()
{
    const std::string bytes = link_.Read();
    if (bytes.empty())
        return false;
    last_bytes_ = Clock::now();
    framer_.Append(bytes);
    std::string record;
    while (!over_ && framer_.Next(record))
        over_ = !Handle_Record(record);
    // The lines of one read go out in one write: each of them whole, and
    // none held back once its record has been read.
    if (!output_.empty() && !Write_Output())
        over_ = true;
    output_.clear();
    status_line_.Show(readings_, not_understood_, readings_ > 0 ? &last_readouts_ : nullptr);
    return true;
}

void Logger::Went_Away()
{
    link_.Close();
    framer_.Clear();
    status_line_.Message(link_.Path() + " has gone; trying it again every second");
    next_reopen_ = Clock::now() + Reopen_Every;
}

void Logger::Try_Reopen()
{
    std::string why;
    if (link_.Open(why) == Open_Outcome::Open) {
        status_line_.Message(link_.Path() + " is back; reading again");
        return;
    }
    next_reopen_ = Clock::now() + Reopen_Every;
}

bool Logger::Handle_Record(const std::string& record)
{
    std::int32_t adc_value = 0;
    std::int32_t range_value = 0;
    try {
        Parse_Meter_Chunk(record, adc_value, range_value);
    } catch (const Conversion_Error& error) {
        ++not_understood_;
        status_line_.Message("record not understood: " + Quoted(record) + ": " + Escape_Text(error.Message()));
        if (options_.strict) {
            exit_status_ = Exit_Not_Understood;
            return false;
        }
        return true;
    }
    ++readings_;
    inputs_.adc_value = adc_value;
    inputs_.range_value = range_value;
    const Readouts readouts = Compute_Readouts(inputs_);
    const Local_Time now = System_Clock().Now();
    last_readouts_ = readouts;

    // The data file's rule: a line when the interval has passed since the
    // last one, the first at once.
    if (options_.interval_ms > 0) {
        const Date_Time at = To_Date_Time(now);
        if (Elapsed_Milliseconds(at, last_line_time_) < options_.interval_ms)
            return true;
        last_line_time_ = at;
    }
    output_ += Format_Log_Line(options_.format, readouts, adc_value, range_value, now);
    ++lines_;
    return !(options_.count > 0 && lines_ >= options_.count);
}

bool Logger::Write_Output()
{
    status_line_.Before_Output();
    if (Write_All(STDOUT_FILENO, output_))
        return true;
    const int error = errno;
    if (error != EPIPE) {
        status_line_.Message(std::string("cannot write to standard output: ") + std::strerror(error));
        exit_status_ = Exit_Output_Error;
    }
    // EPIPE: the reader has gone (| head -1), a quiet and normal end.
    return false;
}
