// oscarel-meter-sim: a pseudo-terminal that behaves like the interface board of
// the 8920A, sending "ADC,RANGE" CR LF records, for the demo and the tests.

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "app/core/escaped_text.h"
#include "tools/command_table.h"
#include "tools/port_tool.h"
#include "tools/tool_usage.h"

namespace {

// The defaults quoted here are typed by hand and repeat the initial values in Settings, and the
// command list repeats the verbs in commands_; a change there has to be carried over here.
constexpr const char* Usage_Text = "usage: oscarel-meter-sim --link PATH [options]\n"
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
                                   "  --sequence         send the count, then one more with each record (after\n"
                                   "                     32767, 0): every record differs from the others\n"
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
                                   "  vary        drift again                  silent    stop sending records;\n"
                                   "                                           answers once all sent can be read\n"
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
// With the default count of 16000 the drift swings between 15980 and 16020. It is steepest at the
// centre, about 4.2 counts a second, or roughly one count per record at 4 records a second.
constexpr double Drift_Period_Seconds = 30.0;

using Clock = std::chrono::steady_clock;

// Looks that must find nothing unread, one after the other, before "quiet" is answered.
constexpr int Quiet_Checks_Needed = 2;
constexpr std::chrono::nanoseconds Quiet_Check_Interval = std::chrono::milliseconds(5);

// Starting values from the command line; the simulator keeps its own copy, which the commands then
// change while it runs. If several modes are set, sequence wins over fixed, and noise counts only
// when neither is set.
struct Settings {
    std::string link;
    double rate = 4.0;
    long long range = 4;
    long long count = 16000;
    bool fixed = false;
    bool sequence = false;
    long long noise = 0;
    long byte_gap_us = 0;
    bool quit_on_eof = false;
};

constexpr Tool_Usage Usage{"oscarel-meter-sim", Usage_Text};

// Takes what strtoll takes in base 10, so a sign or leading blanks pass. The value is written even
// when the result is false: "12x" leaves 12 behind, so a caller that goes on after a failure
// should parse into a local, as Whole_Setting does.
bool Parse_Whole(std::string_view text, long long& value)
{
    // A string_view need not end in a null character, which strtoll relies on to stop.
    const std::string copy(text);
    // Without this test an empty text would pass as 0, since strtoll would stop at once on the
    // terminator.
    if (copy.empty())
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // look like a failure here.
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
    // Weight of the latest decimal place. For "0.25" the digit 2 is added at 0.1 and the 5 at
    // 0.01, giving 0.25.
    double scale = 1.0;
    bool any = false;
    bool after_point = false;
    for (char c : text) {
        // A second point fails this test and the digit test, so "1.2.3" is refused, as are signs
        // and exponents.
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
    // The flag for digits refuses "" and "."; a zero rate is refused because the period is 1 /
    // rate. The caller's value is written only on success, so a bad rate leaves the old one in
    // force.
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
        // Splits "--rate=0.5" into option and value at the first equals sign, so a value may
        // itself contain one. Arguments without the leading dashes stay whole.
        if (const auto equals = option.find('='); option.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
            has_value = true;
        }
        // Gives the part after the equals sign or else the next argument. The second case moves i
        // forward so that the loop does not read the value as an option; a branch may therefore
        // call this only once.
        auto take_value = [&]() -> std::string {
            if (has_value)
                return value;
            if (i + 1 >= argc)
                Usage_Error(Usage, option + " needs a value");
            return argv[++i];
        };
        long long number = 0;
        if (option == "--help") {
            Show_Usage(Usage);
        } else if (option == "--link") {
            settings.link = take_value();
        } else if (option == "--rate") {
            if (!Parse_Rate(take_value(), settings.rate))
                Usage_Error(Usage, "--rate needs a number of records per second above 0");
        } else if (option == "--range") {
            if (!Parse_Whole(take_value(), settings.range))
                Usage_Error(Usage, "--range needs a whole number");
        } else if (option == "--count") {
            if (!Parse_Whole(take_value(), settings.count))
                Usage_Error(Usage, "--count needs a whole number");
        } else if (option == "--byte-gap-us") {
            if (!Parse_Whole(take_value(), number) || number < 0 || number > 10'000'000)
                Usage_Error(Usage, "--byte-gap-us needs a number of microseconds");
            settings.byte_gap_us = static_cast<long>(number);
        } else if (option == "--noise") {
            if (!Parse_Whole(take_value(), settings.noise) || settings.noise < 0)
                Usage_Error(Usage, "--noise needs a whole number of counts");
        } else if (option == "--fixed") {
            settings.fixed = true;
        } else if (option == "--sequence") {
            settings.sequence = true;
        } else if (option == "--quit-on-eof") {
            settings.quit_on_eof = true;
        } else {
            Usage_Error(Usage, "unknown option " + option);
        }
    }
    // Checked after the loop so that --link may stand anywhere among the options.
    if (settings.link.empty())
        Usage_Error(Usage, "--link PATH is required");
    return settings;
}

// Supplies the meter's behaviour to the loop in Port_Tool. Wait_Limit says how long until there is
// timed work, and After_Wake compares the clock itself, so a wake-up for a command or for port
// input sends nothing early. Commands mostly just change settings_, sending_, next_record_ and
// quiet_checks_, and the next wake-up acts on them.
class Meter_Simulator : public Port_Tool {
public:
    // The first record is due at once. next_record_ copies started_, so started_ must stay
    // declared before it: members are initialised in declaration order.
    explicit Meter_Simulator(const Settings& settings)
        : Port_Tool(settings.link, settings.quit_on_eof),
          settings_(settings),
          started_(Clock::now()),
          next_record_(started_)
    {
    }

private:
    // The meter never answers anything sent to it; reading keeps the buffer
    // from filling if a program writes to the port.
    void Port_Event(short events) override
    {
        char buffer[4096];
        // A hang-up stays reported for as long as it lasts, so poll would return at once each
        // time; the 10 ms pause keeps the loop from spinning. What is read is dropped.
        if (::read(Port().Master(), buffer, sizeof buffer) <= 0 && (events & (POLLHUP | POLLERR)))
            ::usleep(10'000);
    }

    std::optional<std::chrono::nanoseconds> Wait_Limit() override
    {
        // Must come before the test of sending_: "quiet" turns sending off, and without a limit no
        // timed look would follow.
        if (quiet_checks_ > 0)
            return Quiet_Check_Interval;
        if (!sending_)
            return std::nullopt;
        // Zero or negative when the record is already due.
        return std::chrono::duration_cast<std::chrono::nanoseconds>(next_record_ - Clock::now());
    }

    void After_Wake() override
    {
        if (sending_ && Clock::now() >= next_record_)
            Send_Record();
        if (quiet_checks_ > 0)
            Check_Quiet();
    }

    // Two empty looks in a row, a check interval apart: a program that has
    // just taken one chunk has had time to show it wants no more.
    void Check_Quiet()
    {
        // Unread data restarts the count, so only looks that are empty in succession add up.
        if (Port().Holds_Unread()) {
            quiet_checks_ = Quiet_Checks_Needed;
        } else if (--quiet_checks_ == 0) {
            // Reaching 0 also ends the waiting state, so the answer is printed once for each wait.
            Say("ok quiet");
        }
    }

    long long Current_Count()
    {
        // Wraps within 0 to 32767: a count of 32766 gives 32766, 32767, 0, 1. The offset is the
        // total of records sent, so "count 0" after 100 records continues at 100, not at 0.
        if (settings_.sequence)
            return (settings_.count + records_sent_) % 32768;
        if (settings_.fixed)
            return settings_.count;
        // Drift follows the time since the start, not the number of records, so it moves on during
        // a silence. It is at +20 after 7.5 s and at -20 after 22.5 s.
        const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
        const double drift = Drift_Amplitude * std::sin(2.0 * std::numbers::pi * seconds / Drift_Period_Seconds);
        long long step = 0;
        if (settings_.noise > 0)
            step = std::uniform_int_distribution<long long>(-settings_.noise, settings_.noise)(noise_source_);
        return settings_.count + std::lround(drift) + step;
    }

    void Send_Record()
    {
        // With the defaults a record looks like "16000,4" and CR LF, 9 bytes; at a byte gap of 87
        // microseconds its 8 gaps take 696 microseconds.
        const std::string record = std::to_string(Current_Count()) + "," + std::to_string(settings_.range) + "\r\n";
        if (settings_.byte_gap_us <= 0) {
            Port().Send(record);
        } else {
            // Absolute deadlines, so the gaps do not grow by the time each
            // write takes.
            timespec due{};
            ::clock_gettime(CLOCK_MONOTONIC, &due);
            for (std::size_t i = 0; i < record.size(); ++i) {
                if (i > 0) {
                    // Carries whole seconds over, since tv_nsec must stay below 1,000,000,000:
                    // 999,950,000 plus 87,000 becomes one more second and 37,000. Division also
                    // handles gaps longer than a second.
                    due.tv_nsec += settings_.byte_gap_us * 1000;
                    due.tv_sec += due.tv_nsec / 1'000'000'000;
                    due.tv_nsec %= 1'000'000'000;
                    // Returns the error number instead of setting errno. As the deadline is
                    // absolute, sleeping again after a signal does not lengthen the gap.
                    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {}
                }
                Port().Send(std::string_view(record).substr(i, 1));
            }
        }
        // Raised only after the record is built, so a sequence starts with the chosen count
        // itself.
        ++records_sent_;
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / settings_.rate));
        // Counted from the previous due time, not from now, so small delays do not add up: at 4
        // records a second, one sent 10 ms late is still followed by one due 250 ms after the
        // planned time.
        next_record_ += period;
        // After a stall, carry on at the rate instead of sending a burst.
        if (next_record_ < Clock::now())
            next_record_ = Clock::now() + period;
    }

    void Obey(const std::string& line) override { Obey_Command(commands_, line); }

    // A command that sets a whole-number setting of at least `least`.
    static Command Whole_Setting(const std::string& verb, long long& setting,
                                 long long least = std::numeric_limits<long long>::min())
    {
        // The handler keeps a reference to the setting, which must outlive it, but its own copy of
        // the verb. A refused argument, such as "noise -1", leaves the setting as it was.
        return {verb, [verb, &setting, least](const std::string& argument) -> std::optional<std::string> {
                    long long number = 0;
                    if (!Parse_Whole(argument, number) || number < least)
                        return std::nullopt;
                    setting = number;
                    return "ok " + verb;
                }};
    }

    Settings settings_;
    Clock::time_point started_;
    Clock::time_point next_record_;
    bool sending_ = true;
    // Runs on through silences and changes of rate; both the sequence and the "sent" answer depend
    // on it.
    long long records_sent_ = 0;
    // Empty looks still needed before "ok quiet"; 0 when none is awaited.
    int quiet_checks_ = 0;
    // Seeded alike every run, so runs can be compared.
    std::mt19937_64 noise_source_{8920};

    // The handlers hold this object's address and references into settings_, so a copied or moved
    // simulator would still act on the one it came from.
    const std::vector<Command> commands_{
        {"raw",
         [this](const std::string& argument) -> std::optional<std::string> {
             // An exception becomes the command's answer instead of leaving the handler.
             try {
                 Port().Send(Unescape_Text(argument));
             } catch (const std::exception& error) {
                 return std::string("error ") + error.what();
             }
             return "ok raw";
         }},
        Whole_Setting("count", settings_.count),
        Whole_Setting("range", settings_.range),
        {"rate",
         [this](const std::string& argument) -> std::optional<std::string> {
             if (!Parse_Rate(argument, settings_.rate))
                 return std::nullopt;
             // Makes a new rate take effect at once; otherwise a change from 0.1 to 10 records a
             // second could wait up to 10 seconds for the record already planned.
             next_record_ = Clock::now();
             return "ok rate";
         }},
        Whole_Setting("noise", settings_.noise, 0),
        {"fixed", Without_Argument([this] {
             settings_.fixed = true;
             return "ok fixed";
         })},
        {"vary", Without_Argument([this] {
             settings_.fixed = false;
             return "ok vary";
         })},
        {"silent", Without_Argument([this] {
             sending_ = false;
             // The look waits for the kernel's worker that carries what was
             // sent to the port's side: every record is then there to read.
             Port().Holds_Unread();
             return "ok silent";
         })},
        {"resume", Without_Argument([this] {
             // Only a real restart makes a record due now; "resume" while records are flowing must
             // not slip an extra one in.
             if (!sending_)
                 next_record_ = Clock::now();
             sending_ = true;
             return "ok resume";
         })},
        // Counted whether or not a reader took them: a logger that missed
        // some shows fewer lines than this.
        {"sent", Without_Argument([this] { return "ok sent " + std::to_string(records_sent_); })},
        // Answered later, once the program on the port has read everything.
        {"quiet", Without_Argument([this] {
             sending_ = false;
             // Starts the looks made by Check_Quiet. The empty string returned below means no
             // answer yet; "ok quiet" follows from there.
             quiet_checks_ = Quiet_Checks_Needed;
             return std::string();
         })},
        {"quit", Without_Argument([this] {
             Quit();
             return "ok quit";
         })},
    };
};

}  // namespace

int main(int argc, char** argv)
{
    const Settings settings = Parse_Options(argc, argv);
    // The simulator is built inside the callback, so its clock starts only when Run_Tool calls it,
    // and it is destroyed as soon as Run returns.
    return Run_Tool(Usage, [&](const sigset_t& wait_mask) { return Meter_Simulator(settings).Run(wait_mask); });
}
