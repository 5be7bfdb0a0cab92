// oscarel-meter-sim: a pseudo-terminal that behaves like the interface board of
// the 8920A, sending "ADC,RANGE" CR LF records, for the demo and the tests.

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <numbers>
#include <random>
#include <string>
#include <string_view>

#include <poll.h>
#include <unistd.h>

#include "tools/command_input.h"
#include "tools/escaped_text.h"
#include "tools/pty_link.h"
#include "tools/stop_signal.h"

namespace {

constexpr const char* Usage_Text =
    "usage: oscarel-meter-sim --link PATH [options]\n"
    "\n"
    "Creates a pseudo-terminal, links its device at PATH and sends meter\n"
    "records \"ADC,RANGE\" CR LF through it, as the 8920A interface board does.\n"
    "\n"
    "options:\n"
    "  --link PATH        where the device appears (an existing symlink is replaced)\n"
    "  --rate N           records per second (default 4)\n"
    "  --range R          range digit sent (default 4)\n"
    "  --count C          count sent, the middle of its slow drift (default 16000)\n"
    "  --fixed            send the count without drift\n"
    "  --noise N          add to each drifting count a random step of at most N\n"
    "                     either way, as a meter's last digit moves (default 0)\n"
    "  --byte-gap-us U    send records byte by byte, U microseconds apart\n"
    "                     (87 is one character time at 115200 bit/s)\n"
    "  --quit-on-eof      end when standard input ends\n"
    "  --help             this text\n"
    "\n"
    "commands on standard input, one per line:\n"
    "  raw TEXT    send TEXT as one chunk; escapes \\r \\n \\t \\\\ \\xHH\n"
    "  count N     centre the count on N        range R   send range R\n"
    "  rate N      N records per second         fixed     stop the drift\n"
    "  vary        drift again                  silent    stop sending records\n"
    "  resume      send records again           quit      end\n"
    "  noise N     random steps of at most N     sent      how many records so far\n"
    "  quiet       stop sending records; answers once a program has read\n"
    "              everything sent\n"
    "\n"
    "Prints \"ready PATH\" once the device can be opened, then \"ok COMMAND\" or\n"
    "\"error TEXT\" for each command. Ends on quit, SIGINT or SIGTERM and removes\n"
    "the link.\n";

// The drift keeps successive records distinct, as a real input would, while
// staying close to the chosen count.
constexpr double Drift_Amplitude = 20.0;
constexpr double Drift_Period_Seconds = 30.0;

using Clock = std::chrono::steady_clock;

constexpr int Quiet_Checks_Needed = 2;
constexpr long Quiet_Check_Interval_Ns = 5'000'000;

struct Settings {
    std::string link;
    double rate = 4.0;
    long long range = 4;
    long long count = 16000;
    bool fixed = false;
    long long noise = 0;
    long byte_gap_us = 0;
    bool quit_on_eof = false;
};

void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

[[noreturn]] void Usage_Error(const std::string& message)
{
    std::fprintf(stderr, "oscarel-meter-sim: %s\n\n%s", message.c_str(), Usage_Text);
    std::exit(2);
}

bool Parse_Whole(std::string_view text, long long& value)
{
    const std::string copy(text);
    if (copy.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(copy.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

// A rate is a plain decimal number ("4", "0.5"); parsed by hand so the
// locale's decimal separator plays no part.
bool Parse_Rate(std::string_view text, double& value)
{
    double whole = 0.0;
    double fraction = 0.0;
    double scale = 1.0;
    bool any = false;
    bool after_point = false;
    for (char c : text) {
        if (c == '.' && !after_point) {
            after_point = true;
        } else if (c >= '0' && c <= '9') {
            any = true;
            if (after_point) {
                scale /= 10.0;
                fraction += (c - '0') * scale;
            } else {
                whole = whole * 10.0 + (c - '0');
            }
        } else {
            return false;
        }
    }
    const double rate = whole + fraction;
    if (!any || rate <= 0.0 || rate > 100000.0)
        return false;
    value = rate;
    return true;
}

Settings Parse_Options(int argc, char** argv)
{
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        std::string value;
        bool has_value = false;
        if (const auto equals = option.find('='); option.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
            has_value = true;
        }
        auto take_value = [&]() -> std::string {
            if (has_value)
                return value;
            if (i + 1 >= argc)
                Usage_Error(option + " needs a value");
            return argv[++i];
        };
        long long number = 0;
        if (option == "--help") {
            std::fputs(Usage_Text, stdout);
            std::exit(0);
        } else if (option == "--link") {
            settings.link = take_value();
        } else if (option == "--rate") {
            if (!Parse_Rate(take_value(), settings.rate))
                Usage_Error("--rate needs a number of records per second above 0");
        } else if (option == "--range") {
            if (!Parse_Whole(take_value(), settings.range))
                Usage_Error("--range needs a whole number");
        } else if (option == "--count") {
            if (!Parse_Whole(take_value(), settings.count))
                Usage_Error("--count needs a whole number");
        } else if (option == "--byte-gap-us") {
            if (!Parse_Whole(take_value(), number) || number < 0 || number > 10'000'000)
                Usage_Error("--byte-gap-us needs a number of microseconds");
            settings.byte_gap_us = static_cast<long>(number);
        } else if (option == "--noise") {
            if (!Parse_Whole(take_value(), settings.noise) || settings.noise < 0)
                Usage_Error("--noise needs a whole number of counts");
        } else if (option == "--fixed") {
            settings.fixed = true;
        } else if (option == "--quit-on-eof") {
            settings.quit_on_eof = true;
        } else {
            Usage_Error("unknown option " + option);
        }
    }
    if (settings.link.empty())
        Usage_Error("--link PATH is required");
    return settings;
}

class Meter_Simulator {
public:
    explicit Meter_Simulator(const Settings& settings)
        : settings_(settings), port_(settings.link), started_(Clock::now()), next_record_(started_)
    {
    }

    int Run(const sigset_t& wait_mask)
    {
        Say("ready " + port_.Link_Path());
        while (!Stop_Requested() && !quit_) {
            pollfd watch[2] = {{port_.Master(), POLLIN, 0}, {input_.Handle(), POLLIN, 0}};
            const nfds_t count = input_.Ended() ? 1 : 2;
            timespec timeout{};
            const timespec* wait = nullptr;
            if (quiet_checks_ > 0) {
                timeout.tv_nsec = Quiet_Check_Interval_Ns;
                wait = &timeout;
            } else if (sending_) {
                const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(next_record_ - Clock::now());
                const long long ns = left.count() > 0 ? left.count() : 0;
                timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
                timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
                wait = &timeout;
            }
            if (::ppoll(watch, count, wait, &wait_mask) < 0 && errno != EINTR)
                return 1;
            if (Stop_Requested())
                break;
            if (watch[0].revents != 0)
                Discard_Received(watch[0].revents);
            if (count > 1 && watch[1].revents != 0) {
                input_.Receive();
                while (auto line = input_.Next_Line())
                    Obey(*line);
                if (input_.Ended() && settings_.quit_on_eof)
                    break;
            }
            if (sending_ && Clock::now() >= next_record_)
                Send_Record();
            if (quiet_checks_ > 0)
                Check_Quiet();
        }
        return 0;
    }

private:
    // The meter never answers anything sent to it; reading keeps the buffer
    // from filling if a program writes to the port.
    void Discard_Received(short events)
    {
        char buffer[4096];
        if (::read(port_.Master(), buffer, sizeof buffer) <= 0 && (events & (POLLHUP | POLLERR)))
            ::usleep(10'000);
    }

    // Two empty looks in a row, a check interval apart: a program that has
    // just taken one chunk has had time to show it wants no more.
    void Check_Quiet()
    {
        if (port_.Holds_Unread()) {
            quiet_checks_ = Quiet_Checks_Needed;
        } else if (--quiet_checks_ == 0) {
            Say("ok quiet");
        }
    }

    long long Current_Count()
    {
        if (settings_.fixed)
            return settings_.count;
        const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
        const double drift = Drift_Amplitude * std::sin(2.0 * std::numbers::pi * seconds / Drift_Period_Seconds);
        long long step = 0;
        if (settings_.noise > 0)
            step = std::uniform_int_distribution<long long>(-settings_.noise, settings_.noise)(noise_source_);
        return settings_.count + std::lround(drift) + step;
    }

    void Send_Record()
    {
        const std::string record = std::to_string(Current_Count()) + "," + std::to_string(settings_.range) + "\r\n";
        if (settings_.byte_gap_us <= 0) {
            port_.Send(record);
        } else {
            // Absolute deadlines, so the gaps do not grow by the time each
            // write takes.
            timespec due{};
            ::clock_gettime(CLOCK_MONOTONIC, &due);
            for (std::size_t i = 0; i < record.size(); ++i) {
                if (i > 0) {
                    due.tv_nsec += settings_.byte_gap_us * 1000;
                    due.tv_sec += due.tv_nsec / 1'000'000'000;
                    due.tv_nsec %= 1'000'000'000;
                    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
                    }
                }
                port_.Send(std::string_view(record).substr(i, 1));
            }
        }
        ++records_sent_;
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / settings_.rate));
        next_record_ += period;
        // After a stall, carry on at the rate instead of sending a burst.
        if (next_record_ < Clock::now())
            next_record_ = Clock::now() + period;
    }

    void Obey(const std::string& line)
    {
        const auto space = line.find(' ');
        const std::string verb = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        long long number = 0;
        if (verb.empty()) {
            return;
        } else if (verb == "raw") {
            try {
                port_.Send(Unescape_Text(argument));
            } catch (const std::exception& error) {
                Say(std::string("error ") + error.what());
                return;
            }
        } else if (verb == "count" && Parse_Whole(argument, number)) {
            settings_.count = number;
        } else if (verb == "range" && Parse_Whole(argument, number)) {
            settings_.range = number;
        } else if (verb == "rate" && Parse_Rate(argument, settings_.rate)) {
            next_record_ = Clock::now();
        } else if (verb == "noise" && Parse_Whole(argument, number) && number >= 0) {
            settings_.noise = number;
        } else if (verb == "fixed" && argument.empty()) {
            settings_.fixed = true;
        } else if (verb == "vary" && argument.empty()) {
            settings_.fixed = false;
        } else if (verb == "silent" && argument.empty()) {
            sending_ = false;
        } else if (verb == "resume" && argument.empty()) {
            if (!sending_)
                next_record_ = Clock::now();
            sending_ = true;
        } else if (verb == "sent" && argument.empty()) {
            // Counted whether or not a reader took them: a logger that
            // missed some shows fewer lines than this.
            Say("ok sent " + std::to_string(records_sent_));
            return;
        } else if (verb == "quiet" && argument.empty()) {
            sending_ = false;
            quiet_checks_ = Quiet_Checks_Needed;
            return;
        } else if (verb == "quit" && argument.empty()) {
            quit_ = true;
        } else {
            Say("error cannot understand: " + line);
            return;
        }
        Say("ok " + verb);
    }

    Settings settings_;
    Pty_Link port_;
    Command_Input input_;
    Clock::time_point started_;
    Clock::time_point next_record_;
    bool sending_ = true;
    bool quit_ = false;
    // Empty looks still needed before "ok quiet"; 0 when none is awaited.
    int quiet_checks_ = 0;
    long long records_sent_ = 0;
    // Seeded alike every run, so runs can be compared.
    std::mt19937_64 noise_source_{8920};
};

}  // namespace

int main(int argc, char** argv)
{
    const Settings settings = Parse_Options(argc, argv);
    Ignore_Broken_Pipes();
    const sigset_t wait_mask = Block_Stop_Signals();
    try {
        Meter_Simulator simulator(settings);
        return simulator.Run(wait_mask);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "oscarel-meter-sim: %s\n", error.what());
        return 1;
    }
}
