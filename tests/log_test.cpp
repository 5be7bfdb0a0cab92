// oscarel-log against the meter simulator on a pseudo-terminal: its lines
// are the window's data-file lines, its JSON parses, and it behaves at the
// edges (count, interval, timeout, bad records, a vanishing meter, a closed
// pipe, a device another program has open).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/core/number_parse.h"
#include "app/core/number_text.h"
#include "measure/core/meter_record.h"
#include "measure/core/readouts.h"
#include "output/core/data_line.h"
#include "output/core/date_time.h"
#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/stand_ins.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/text_lines.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The meter simulator; its constant count makes the lines comparable.
const std::vector<std::string> Fixed_Count{"--fixed"};

// oscarel-log with its standard error in a file, started in a folder.
class Log_Run {
public:
    // The shell takes the stderr path as $1, shifts it away and runs the rest with exec. No shell
    // stays in between, so Pid() is the program's own, signals reach it, and its exit status comes
    // back unchanged. The folder is the working directory, where saved_settings.cfg is looked for.
    Log_Run(const Temporary_Directory& folder, const std::vector<std::string>& arguments,
            const std::string& locale = "C", bool as_nobody = false)
        : stderr_path_((folder / ("stderr-" + std::to_string(++runs_))))
    {
        std::vector<std::string> command = {"/bin/sh", "-c", "err=$1; shift; exec \"$@\" 2>\"$err\"", "sh",
                                            stderr_path_};
        // The shell has opened the stderr file by the time setpriv gives up root, so the program
        // can still write its messages there as nobody.
        if (as_nobody)
            command.insert(command.end(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        // LC_ALL overrides the other locale variables, so the result does not hang on the
        // environment the tests are started from.
        command.insert(command.end(), {"env", "LC_ALL=" + locale, OSCAREL_LOG});
        command.insert(command.end(), arguments.begin(), arguments.end());
        process_ = std::make_unique<Child_Process>(command, folder.Path());
    }

    // Reads the whole file anew at each call, so it can be asked while the program is still
    // writing.
    std::string Stderr() const { return File_Bytes(stderr_path_); }

    // Waits for text on standard error.
    bool Said(const std::string& text, std::chrono::milliseconds limit = 5s) const
    {
        // Looks for the text first and at the clock second, so text that is already there is found
        // even with a limit of 0. It polls every 5 ms, and the text may have been written at any
        // time since the program started.
        const auto deadline = Clock::now() + limit;
        while (Stderr().find(text) == std::string::npos) {
            if (Clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Once it has opened the port, records sent reach it.
    void Wait_Until_Reading()
    {
        // A failed ASSERT in a helper returns from the helper alone; the calling test goes on, and
        // its next wait then fails as well.
        ASSERT_TRUE(Said("oscarel-log: reading ")) << "oscarel-log did not open the port; it said:\n" << Stderr();
    }

    // Opened, and past the first line end: what the meter sends from now on
    // is read as records (before a line end it could be a record's tail).
    void Wait_Until_In_Step(Meter_Stand_In& meter)
    {
        Wait_Until_Reading();
        // A bare line end closes whatever part of a line came first. It is not counted as a bad
        // record: the tests below that count those expect exactly the ones they send.
        meter.Command("raw \\r\\n");
    }

    // Gives no value when no whole line comes within the limit. After the program has ended, it
    // still hands out the lines left in the pipe, so tests may call Wait first and read the rest
    // later.
    std::optional<std::string> Line(std::chrono::milliseconds limit = 5s) { return process_->Read_Line(limit); }
    // The status is told as a shell tells it: the exit status, or 128 plus the number of the
    // signal that ended the program. No value means it was still running at the limit.
    std::optional<int> Wait(std::chrono::milliseconds limit = 10s) { return process_->Wait(limit); }
    Child_Process& Process() { return *process_; }

private:
    // Numbers the stderr files across all runs in the process, so two programs in one folder do
    // not write over each other's messages.
    static inline int runs_ = 0;
    std::string stderr_path_;
    std::unique_ptr<Child_Process> process_;
};

// GoogleTest builds a new fixture for each test, so each starts with an empty folder. folder_ has
// to be declared before link_, which is made from it. No device exists at link_ until a test
// starts a simulator there.
class Oscarel_Log : public ::testing::Test {
protected:
    Temporary_Directory folder_{"oscarel-log"};
    std::string link_ = folder_ / "meter";
};

// ---------------------------------------------------------------------------
// The csv lines are the window's data-file lines

// How the window turns a record into its data-file line: Read_Meter_Data's
// parse, Update_Readouts' texts on the labels, Build_Output_Record from the
// captions.
std::string Window_Line(const std::string& record, Readout_Inputs inputs, const Local_Time& now)
{
    // Fills in the count and the range. inputs is a copy, so the caller's calibration state can be
    // used for the next record without a trace of this one.
    Parse_Meter_Chunk(record, inputs.adc_value, inputs.range_value);
    const Readouts readouts = Compute_Readouts(inputs);
    const Readout_Texts labels{readouts.captions.volts, readouts.captions.dbv, readouts.captions.dbm,
                               readouts.captions.dbr};
    // Built from the captions and not from the numbers, so the expected line carries the rounding
    // and the signs of the window's labels.
    return Build_Output_Record(labels, inputs.adc_value, inputs.range_value, now);
}

// A record as it travels and as it should be logged. The chunks in sends hold backslash escapes,
// such as \\r for a carriage return, which the simulator turns into bytes. They let one record
// arrive in several writes.
struct Record_Case {
    std::vector<std::string> sends;  // escaped chunks that together make the record
    std::string record;              // the record as the window would take it
    // Compared as a beginning of the line, for its own length only. "1.0000," checks the volts
    // alone and leaves the rest to the comparison with Window_Line.
    std::string expected_fields;     // the line without its date-time, where the readouts are known
};

// One start of the program with the window state that must give the same lines. options and
// settings have to describe the same calibration, impedance and zero as window, since the test
// compares the two.
struct Log_Case {
    std::string name;
    std::vector<std::string> options;
    std::string settings;   // saved_settings.cfg in the working folder; none when empty
    Readout_Inputs window;  // the window's state for the same calibration, impedance and zero
    std::vector<Record_Case> records;
};

Readout_Inputs Window_State(std::int32_t impedance, double zero_dbm = 0.0, double m = 0.0, double b = 0.0,
                            std::int32_t range = 0)
{
    Readout_Inputs inputs;
    inputs.impedance = impedance;
    inputs.zero_dbm = zero_dbm;
    inputs.cal_m = m;
    inputs.cal_b = b;
    inputs.cal_range = range;
    // A slope of 0 alone means no calibration. A slope that is not a number counts as one, which
    // the case with other.cfg needs.
    inputs.calibrated = m != 0.0 || m != m;
    return inputs;
}

std::vector<Log_Case> Log_Cases()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Worked through for 75 ohms: 19753 on range 3 is 0.12346 V or -18.17 dBV. Adding 30 -
    // 10*log10(75) = 11.25 gives -6.92 dBm, and taking away the zero of -5.159173 gives -1.76 dBr.
    // With the slope of 0.0625 for range 3, 16000 reads 1.00000 V there and ten times that on
    // range 4.
    return {
        {"uncalibrated, 50 ohms, line ends of every kind and a record in pieces",
         {},
         "",
         Window_State(50),
         {{{"19753,3\\r\\n"}, "19753,3", "0.12346,-18.17,-5.16,-5.16,19753,3"},
          {{"32767,4\\n"}, "32767,4", "2.0480,+6.23,+19.24,+19.24,32767,4"},
          {{"15999,4\\r"}, "15999,4", "1.0000,+0.00,+13.01,+13.01,15999,4"},
          {{"0,", "4\\r", "\\n"}, "0,4", "0.0000,-Inf,-Inf,-Inf,0,4"},
          {{"-1000,4\\r\\n"}, "-1000,4", "-0.0625,+Nan,-11.07,-11.07,-1000,4"},
          {{"12345,9\\r\\n"}, "12345,9", "77158.60,+97.75,+110.76,+110.76,12345,9"}}},
        {"75 ohms and a zero, as after Set Zero dBr on 19753 range 3",
         {"--impedance", "75", "--zero", "-5.159173"},
         "",
         Window_State(75, -5.159173),
         {{{"19753,3\\r\\n"}, "19753,3", "0.12346,-18.17,-6.92,-1.76,19753,3"},
          {{"16384,4\\r\\n"}, "16384,4", "1.0240,+0.21,+11.46,+16.62,16384,4"}}},
        {"600 ohms on range 0",
         {"--impedance=600"},
         "",
         Window_State(600),
         {{{"12345,0\\r\\n"}, "12345,0", "0.00007716,-82.25,-80.03,-80.03,12345,0"}}},
        {"calibration from saved_settings.cfg, device from its line 4",
         {},
         "0.0625\n0\n3\n@LINK@\n/dev/ttyS1\n10\n20\n",
         Window_State(50, 0.0, 0.0625, 0.0, 3),
         {{{"16000,3\\r\\n"}, "16000,3", "1.00000,+0.00,"}, {{"16000,4\\r\\n"}, "16000,4", "10.0000,+20.00,"}}},
        {"a file of five lines: the window reads m, then fails, and stays uncalibrated",
         {},
         "0.0625\n0\n3\n@LINK@\n/dev/ttyS1\n",
         Window_State(50),
         {{{"16000,4\\r\\n"}, "16000,4", "1.0000,"}}},
        {"a not-a-number slope from --settings is a calibration",
         {"--settings", "other.cfg"},
         "",
         Window_State(50, 0.0, nan, 0.0, 4),
         {{{"100,4\\r\\n"}, "100,4", "Nan,+Nan,+Nan,+Nan,100,4"}}},
        {"--uncalibrated ignores the file's calibration",
         {"--uncalibrated"},
         "0.0625\n0\n3\n@LINK@\n\n0\n0\n",
         Window_State(50),
         {{{"32767,4\\r\\n"}, "32767,4", "2.0480,+6.23,+19.24,+19.24,32767,4"}}},
    };
}

std::string Replace_Link(std::string text, const std::string& link)
{
    // Replaces the 6 characters of @LINK@ and searches again from the start until none is left.
    // This ends because a simulator's path does not itself hold that mark.
    for (std::size_t at = text.find("@LINK@"); at != std::string::npos; at = text.find("@LINK@"))
        text.replace(at, 6, link);
    return text;
}

// The line's date-time is the clock's when the line was made: between the
// two readings of it taken around the record.
bool Time_Between(const std::string& text, const Local_Time& before, const Local_Time& after)
{
    // Asks for one of the two clock texts, not for anything between them. That is enough as long
    // as the text changes at most once while a record is sent and its line read.
    return text == Format_Record_Date_Time(before) || text == Format_Record_Date_Time(after);
}

// Runs one case from an empty folder to the program's end. Each record is sent only after the line
// for the one before has been read, so a wrong line is reported against the record that caused it.
void Check_Case(const Log_Case& log_case, const std::string& locale)
{
    SCOPED_TRACE(log_case.name + " under " + locale);
    Temporary_Directory folder{"oscarel-log"};
    const std::string link = folder / "meter";
    Meter_Stand_In meter(link, Fixed_Count);
    // Silenced before the program starts, so that none of the simulator's own records can become a
    // line and use up --count.
    ASSERT_EQ(meter.Command("silent"), "ok silent");
    if (!log_case.settings.empty())
        Write_File(folder / "saved_settings.cfg", Replace_Link(log_case.settings, link));
    // Written for every case, though only the one with --settings other.cfg names it. The other
    // cases show that a file lying beside the settings is not picked up.
    Write_File(folder / "other.cfg", "Nan\n0\n4\n\n\n0\n0\n");

    std::vector<std::string> arguments = log_case.options;
    // As many lines as there are records, so the program ends by itself after the last one, and
    // the status and the absence of further lines can be checked.
    arguments.insert(arguments.end(), {"--count", std::to_string(log_case.records.size())});
    if (log_case.settings.find("@LINK@") == std::string::npos)
        arguments.push_back(link);
    Log_Run log(folder, arguments, locale);
    log.Wait_Until_In_Step(meter);

    for (const Record_Case& record : log_case.records) {
        // The clock is read before the first chunk goes out and again once the line is in, so the
        // program's own reading of it lies between the two.
        const Local_Time before = System_Clock().Now();
        for (const std::string& chunk : record.sends)
            meter.Command("raw " + chunk);
        const auto line = log.Line();
        const Local_Time after = System_Clock().Now();
        ASSERT_TRUE(line) << "no line for " << record.record << "; stderr:\n" << log.Stderr();
        // The date-time is the last field and holds no comma, so it begins after the last one.
        const std::size_t time_starts = line->rfind(',') + 1;
        EXPECT_TRUE(Time_Between(line->substr(time_starts), before, after)) << *line;
        // The line's own date-time is put onto the expected fields, as it has been judged above. A
        // second passing between the two clocks can then not spoil the comparison of the readouts.
        EXPECT_EQ(*line,
                  Window_Line(record.record, log_case.window, before).substr(0, time_starts) +
                      line->substr(time_starts));
        // Window_Line relies on Compute_Readouts. These digits are written out by hand, so a
        // mistake in that function is noticed too.
        EXPECT_EQ(line->substr(0, record.expected_fields.size()), record.expected_fields);
    }
    EXPECT_EQ(log.Wait(), 0);
    // Asked after the program has ended: whatever it wrote is in the pipe by now, so a limit of 0
    // is enough to find a line too many.
    EXPECT_FALSE(log.Line(0ms)) << "more lines than --count";
}

TEST(Oscarel_Log_Csv, Lines_Are_The_Windows_Data_File_Lines)
{
    for (const Log_Case& log_case : Log_Cases())
        Check_Case(log_case, "C");
}

TEST(Oscarel_Log_Csv, Lines_Do_Not_Follow_A_Decimal_Comma_Locale)
{
    // Without the locale on the machine the C library would stay with decimal points, and the test
    // would pass without having tried a comma.
    ASSERT_NE(Run_Command({"locale", "-a"}).find("de_DE.utf8"), std::string::npos)
        << "de_DE.UTF-8 is missing (scripts/setup generates it)";
    for (const Log_Case& log_case : Log_Cases())
        Check_Case(log_case, "de_DE.UTF-8");
}

TEST_F(Oscarel_Log, Says_Once_Which_Calibration_It_Uses)
{
    Meter_Stand_In meter(link_, Fixed_Count);
    const std::string settings = "0.0001234\n-0.5\n2\n/dev/null\n\n0\n0\n";
    Write_File(folder_ / "saved_settings.cfg", settings);
    Log_Run calibrated(folder_, {"--count", "1", link_});
    // The calibration is told before the port is opened, so once "reading" has been said the text
    // looked for below is in the file.
    calibrated.Wait_Until_Reading();
    EXPECT_EQ(
        calibrated.Stderr().find("oscarel-log: calibration from saved_settings.cfg: m 0.0001234, b -0.5, range 2\n"),
        0u)
        << calibrated.Stderr();
    EXPECT_EQ(calibrated.Wait(), 0);
    // The program must only read the settings; the file belongs to the window.
    EXPECT_EQ(File_Bytes(folder_ / "saved_settings.cfg"), settings) << "the settings file was written";

    // Removed so that the second run in the same folder finds no settings and has to say why it is
    // uncalibrated.
    std::filesystem::remove(folder_ / "saved_settings.cfg");
    Log_Run none(folder_, {"--count", "1", link_});
    none.Wait_Until_Reading();
    EXPECT_EQ(none.Stderr().find("oscarel-log: uncalibrated: Cannot open saved_settings.cfg"), 0u) << none.Stderr();
    EXPECT_EQ(none.Wait(), 0);
}

// ---------------------------------------------------------------------------
// JSON lines

TEST_F(Oscarel_Log, Json_Lines_Parse_And_Carry_The_Readouts_Digits)
{
    Meter_Stand_In meter(link_, Fixed_Count);
    ASSERT_EQ(meter.Command("silent"), "ok silent");
    const std::vector<std::string> records = {"19753,3", "32767,4", "0,4", "-1000,4", "12345,9", "12345,0"};
    // Run under the German locale as well, since a decimal comma would make the line invalid JSON.
    Log_Run log(folder_, {"--format", "jsonl", "--uncalibrated", "--count", std::to_string(records.size()), link_},
                "de_DE.UTF-8");
    log.Wait_Until_In_Step(meter);
    std::string lines;
    std::vector<std::string> window_lines;
    for (const std::string& record : records) {
        meter.Command("raw " + record + "\\r\\n");
        const auto line = log.Line();
        ASSERT_TRUE(line) << log.Stderr();
        lines += *line + "\n";
        // The expected values are kept as the window's csv line. Its date-time is not compared, so
        // it does not matter that the clock is read after the line came.
        window_lines.push_back(Window_Line(record, Window_State(50), System_Clock().Now()));
    }
    EXPECT_EQ(log.Wait(), 0);
    Write_File(folder_ / "lines.jsonl", lines);

    // Python's json module reads every line; each value comes back as the
    // readout's text would read (repr of the float), or None.
    const std::string script =
        "import json, sys, datetime\n"
        "for line in open(sys.argv[1]):\n"
        "    o = json.loads(line)\n"
        "    t = datetime.datetime.fromisoformat(o['time'])\n"
        "    assert t.tzinfo is not None and t.microsecond % 1000 == 0, o['time']\n"
        "    print(' '.join(repr(o[k]) for k in ('volts', 'dBV', 'dBm', 'dBr', 'count', 'range')))\n";
    int status = -1;
    const std::string parsed = Run_Command({"python3", "-c", script, folder_ / "lines.jsonl"}, &status);
    ASSERT_EQ(status, 0) << "python3 could not read:\n" << lines;

    std::size_t at = 0;
    for (const std::string& window_line : window_lines) {
        const std::size_t end = parsed.find('\n', at);
        ASSERT_NE(end, std::string::npos) << parsed;
        std::string values = parsed.substr(at, end - at);
        at = end + 1;
        // The window's fields, each as the value JSON must hold for it.
        std::string field;
        std::size_t from = 0;
        // Takes the first six csv fields one by one and, beside each, the next word of Python's
        // output. The seventh field, the date-time, is left alone; the script has checked the JSON
        // one.
        for (int i = 0; i < 6; ++i) {
            const std::size_t comma = window_line.find(',', from);
            field = window_line.substr(from, comma - from);
            from = comma + 1;
            const std::size_t space = values.find(' ');
            const std::string value = values.substr(0, space);
            // The last value has no space after it. space is then npos, value has taken the whole
            // rest, and nothing remains to cut.
            values = space == std::string::npos ? "" : values.substr(space + 1);
            const long double number = Parse_Float(field);
            // JSON has no infinity and no not-a-number. "-Inf" and "+Nan" in the csv line have to
            // be null there, which Python prints as None.
            if (!std::isfinite(number)) {
                EXPECT_EQ(value, "None") << window_line;
            } else {
                // Both are narrowed to double, because Python's repr gives the shortest text that
                // leads back to the same double. As long double the two texts could differ in
                // their last bits. "2.0480" and "2.048" are equal here.
                EXPECT_EQ(static_cast<double>(Parse_Float(value)), static_cast<double>(number)) << window_line;
            }
        }
    }
    // The digits are the readouts' own: 2.0480, not 2.048.
    EXPECT_NE(lines.find("\"volts\":2.0480,\"dBV\":6.23,"), std::string::npos) << lines;
    // The count of -1000 gives a negative voltage: its dBV has no value, while its dBm is still a
    // number.
    EXPECT_NE(lines.find("\"dBV\":null,\"dBm\":-11.07,"), std::string::npos) << lines;
    // What each reading was converted with.
    for (const std::string& line : Lines_Of_Text(lines))
        EXPECT_TRUE(line.ends_with(",\"calibrated\":false,\"impedance\":50,\"zero_dBm\":0}")) << line;
}

// ---------------------------------------------------------------------------
// When it writes and when it ends

std::int64_t Milliseconds_Of_Day(const std::string& json_line)
{
    // Hours, minutes and seconds stand 1, 4 and 7 characters after the "T", the milliseconds 10.
    // "T10:20:30.500" gives ((10*60 + 20)*60 + 30)*1000 + 500 = 37,230,500.
    const std::size_t t = json_line.find('T');
    const auto two = [&](std::size_t at) { return std::stoll(json_line.substr(t + at, 2)); };
    return ((two(1) * 60 + two(4)) * 60 + two(7)) * 1000 + std::stoll(json_line.substr(t + 10, 3));
}

TEST_F(Oscarel_Log, Interval_Keeps_To_The_Clock)
{
    // A record every 100 ms, a line every 250 ms: a line is up to a record
    // late, and reckoning each interval from the last line would drift by
    // 50 ms a line (--interval 1 --duration 20 would give 18 lines, not 20).
    Meter_Stand_In meter(link_, {"--rate", "10"});
    // Nine lines make eight intervals of 250 ms. Reckoned from the last line, a drift of 50 ms a
    // line would have grown to 400 ms by the ninth, beyond what the check below lets pass.
    Log_Run log(folder_, {"--format", "jsonl", "--interval", "0.25", "--count", "9", link_});
    std::vector<std::int64_t> times;
    // Ends when the program has written its nine lines and closed its output, or when no line
    // comes for 5 s. The size check below tells the two apart.
    while (auto line = log.Line())
        times.push_back(Milliseconds_Of_Day(*line));
    ASSERT_EQ(times.size(), 9u) << log.Stderr();
    EXPECT_EQ(log.Wait(), 0);
    // Line i is the first reading at or after i intervals from the first line.
    for (std::size_t i = 1; i < times.size(); ++i) {
        // Adding a day before taking the remainder carries the difference over midnight. A first
        // line at 86,399,900 and a next one at 150 are 250 ms apart.
        const std::int64_t since_first = (times[i] - times[0] + 86'400'000) % 86'400'000;
        const auto due = static_cast<std::int64_t>(i) * 250;
        EXPECT_GE(since_first, due) << "line " << i;
        // One record period (100 ms) and one gathering (40 ms) more at most,
        // with room for a busy machine.
        EXPECT_LT(since_first, due + 240) << "line " << i;
    }
}

TEST_F(Oscarel_Log, Timeout_Gives_Up_On_A_Silent_Meter_With_Its_Own_Status)
{
    Meter_Stand_In meter(link_, Fixed_Count);
    ASSERT_EQ(meter.Command("silent"), "ok silent");
    // 0.4 s is far less than the 10 s the test waits. A program that did not keep --timeout would
    // leave Wait without a value, which is not equal to 3.
    Log_Run log(folder_, {"--timeout", "0.4", link_});
    EXPECT_EQ(log.Wait(10s), 3);
    EXPECT_NE(log.Stderr().find("the meter sent nothing for 0.4 s; giving up"), std::string::npos) << log.Stderr();
    EXPECT_FALSE(log.Line(0ms));
}

TEST_F(Oscarel_Log, Duration_Ends_It_With_Status_0)
{
    Meter_Stand_In meter(link_, {"--rate", "40"});
    // The timeout is longer than the duration, so ending with status 0 can only come from
    // --duration.
    Log_Run log(folder_, {"--duration", "0.5", "--timeout", "5", link_});
    EXPECT_EQ(log.Wait(10s), 0) << log.Stderr();
    int lines = 0;
    while (log.Line(0ms))
        ++lines;
    // About 20 records come in half a second. The number is not checked closely, as the start
    // takes up part of the time on a slow machine.
    EXPECT_GT(lines, 0);
}

TEST_F(Oscarel_Log, Sigterm_Ends_It_By_The_Signal_With_Every_Line_Whole)
{
    Meter_Stand_In meter(link_, {"--rate", "1000"});
    Log_Run log(folder_, {link_});
    // Fifty lines at 1000 a second put the program in the middle of writing when the signal comes,
    // which is when a line could be cut.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(log.Line()) << log.Stderr();
    ::kill(log.Process().Pid(), SIGTERM);
    EXPECT_EQ(log.Wait(), 128 + SIGTERM) << "it did not end by the signal";
    // Reads what was still in the pipe when the program ended. Six commas make the seven fields of
    // a whole line.
    while (auto line = log.Line(1s))
        EXPECT_EQ(std::count(line->begin(), line->end(), ','), 6) << *line;
    // What is left after the last line end. Anything here would be the start of a line that was
    // never finished.
    EXPECT_EQ(log.Process().Take_Pending(), "") << "a line cut short";
}

TEST_F(Oscarel_Log, Closed_Pipe_Ends_It_Quietly_With_Status_0)
{
    Meter_Stand_In meter(link_, {"--rate", "50"});
    const std::string err = folder_ / "err";
    int status = -1;
    // bash and not sh, because PIPESTATUS is needed: the status of a pipeline is that of its last
    // command, which would be head's and not the program's.
    const std::string output = Run_Command(
        {"/bin/bash", "-c", "\"$0\" --uncalibrated \"$1\" 2>\"$2\" | head -1; echo \"status ${PIPESTATUS[0]}\"",
         OSCAREL_LOG, link_, err},
        &status);
    // Two line ends: the one line that head lets through and the status line after it.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << output;
    EXPECT_NE(output.find(",4,"), std::string::npos) << output;
    EXPECT_NE(output.find("\nstatus 0\n"), std::string::npos) << output;
    const std::string said = File_Bytes(err);
    EXPECT_EQ(said.find("cannot write"), std::string::npos) << said;
    // Without its first letter, so that both "Error" and "error" are found.
    EXPECT_EQ(said.find("rror"), std::string::npos) << said;
}

// A terminal as a person's, for oscarel-log's standard error: the test reads
// what it shows.
class Test_Terminal {
public:
    // O_NOCTTY keeps the terminal from becoming the test's own controlling terminal, and
    // O_NONBLOCK lets Shows look for output without being held by a quiet program. The other side
    // can be opened only after grantpt and unlockpt, so Path() is set after them.
    explicit Test_Terminal(unsigned short columns) : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal for the test");
        // Copied into a string at once, as ptsname returns a buffer that a later call may write
        // over.
        path_ = ::ptsname(master_);
        Resize(columns);
    }
    // The object owns the descriptor: a copy would close it a second time.
    Test_Terminal(const Test_Terminal&) = delete;
    Test_Terminal& operator=(const Test_Terminal&) = delete;
    ~Test_Terminal() { ::close(master_); }

    const std::string& Path() const { return path_; }
    // Sets the size on the terminal itself. The test still sends SIGWINCH by hand, as the program
    // is not in the foreground process group of this terminal.
    void Resize(unsigned short columns)
    {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        ::ioctl(master_, TIOCSWINSZ, &size);
    }
    // Reads what it shows until the text has been shown from `from` on.
    bool Shows(const std::string& text, std::size_t from = 0, std::chrono::milliseconds limit = 5s)
    {
        const auto deadline = Clock::now() + limit;
        // from is a position in everything shown since the start. Passing Shown().size() therefore
        // asks for the text to be shown once more.
        while (shown_.find(text, from) == std::string::npos) {
            if (Clock::now() >= deadline)
                return false;
            char buffer[4096];
            // Gives -1 when there is nothing to read yet, and also while no program has the other
            // side open. Either way it waits 5 ms and tries again until the deadline.
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0)
                shown_.append(buffer, static_cast<std::size_t>(n));
            else
                std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    const std::string& Shown() const { return shown_; }

private:
    int master_;
    std::string path_;
    std::string shown_;
};

// The longest text drawn over with "\r" (from `from` on).
std::size_t Widest_Live_Line(const std::string& shown, std::size_t from)
{
    std::size_t widest = 0;
    for (std::size_t at = shown.find("\r\033[K", from); at != std::string::npos; at = shown.find("\r\033[K", at + 1)) {
        // The mark is 4 characters long: the carriage return, then the 3 that clear the line. The
        // text drawn begins after them.
        const std::size_t text = at + 4;
        const std::size_t end = std::min(shown.find('\r', text), shown.find('\n', text));
        // npos is the largest value of its type, so min above picks whichever of the two ends
        // exists. With neither, the text runs to the end of what was shown.
        widest = std::max(widest, (end == std::string::npos ? shown.size() : end) - text);
    }
    return widest;
}

TEST_F(Oscarel_Log, Live_Line_Is_Cut_To_The_Terminals_Width_And_Follows_Sigwinch)
{
    // stderr on a narrow terminal, the lines into a file: `oscarel-log > day.csv`.
    Test_Terminal terminal(40);
    Meter_Stand_In meter(link_, {"--rate", "20", "--fixed", "--count", "16000"});
    // exec puts the program in the shell's place, so the SIGWINCH sent below goes to it and not to
    // a shell.
    Child_Process log(
        {"/bin/sh", "-c", "exec \"$0\" --uncalibrated \"$1\" 2>\"$2\" >day.csv", OSCAREL_LOG, link_, terminal.Path()},
        folder_.Path());
    ASSERT_TRUE(terminal.Shows(" not understood, last ")) << terminal.Shown();
    // Searched from the end of what has been shown so far, so only a new drawing counts.
    ASSERT_TRUE(terminal.Shows(" not understood, last ", terminal.Shown().size())) << "drawn only once";
    // One column less than the terminal's 40, so the last column stays free.
    EXPECT_LE(Widest_Live_Line(terminal.Shown(), 0), 39u) << "wider than the terminal:\n" << terminal.Shown();

    // Marks where the wide terminal begins, so a line drawn earlier cannot answer for the one
    // expected after the signal.
    const std::size_t before = terminal.Shown().size();
    terminal.Resize(120);
    ::kill(log.Pid(), SIGWINCH);
    // The readouts of 16000 on range 4: 1.0000 V is 0 dBV, which is +13.01 dBm at 50 ohms. dBr is
    // the same as dBm, as no zero is set.
    EXPECT_TRUE(terminal.Shows("last 1.0000 V +0.00 dBV +13.01 dBm +13.01 dBr", before))
        << "the whole line did not come on the wide terminal:\n"
        << terminal.Shown().substr(before);
    EXPECT_NE(File_Bytes(folder_ / "day.csv").find("1.0000,+0.00,+13.01,+13.01,16000,4,"), std::string::npos);
}

TEST_F(Oscarel_Log, No_Live_Line_When_The_Data_Comes_To_The_Same_Terminal_Through_A_Pipe)
{
    // `oscarel-log | tee day.csv` in a terminal: the data reaches it by tee.
    Test_Terminal terminal(120);
    Meter_Stand_In meter(link_, {"--rate", "20", "--fixed", "--count", "16000"});
    // tee writes to the terminal that standard error also goes to, so a live line would be drawn
    // in among the data. The program's standard output is a pipe here and does not show by itself
    // where the data ends up.
    Child_Process log({"/bin/sh", "-c", "\"$0\" --uncalibrated --count 30 \"$1\" 2>\"$2\" | tee day.csv >\"$2\"",
                       OSCAREL_LOG, link_, terminal.Path()},
                      folder_.Path());
    // This is the status of tee, the last in the pipeline. The 30 lines counted below show that
    // the program did its part.
    EXPECT_EQ(log.Wait(10s), 0);
    ASSERT_TRUE(terminal.Shows("1.0000,+0.00,+13.01,+13.01,16000,4,")) << terminal.Shown();
    ASSERT_EQ(Lines_Of_Text(File_Bytes(folder_ / "day.csv")).size(), 30u);
    EXPECT_EQ(terminal.Shown().find("\033[K"), std::string::npos) << terminal.Shown();
    EXPECT_EQ(terminal.Shown().find(" not understood"), std::string::npos) << terminal.Shown();
}

// ---------------------------------------------------------------------------
// Records that do not convert

TEST_F(Oscarel_Log, Bad_Records_Are_Quoted_Counted_And_Logging_Goes_On)
{
    Meter_Stand_In meter(link_, Fixed_Count);
    ASSERT_EQ(meter.Command("silent"), "ok silent");
    // --count 1 asks for one line written. The five bad records that come first must not use it
    // up, or the program would end before the good one.
    Log_Run log(folder_, {"--count", "1", link_});
    log.Wait_Until_In_Step(meter);
    meter.Command("raw 12345,x\\r\\n");
    meter.Command("raw abc\\r\\n");
    meter.Command("raw 12345 ,4\\r\\n");
    meter.Command("raw " + std::string(200, 'z') + "\\r\\n");
    // A field of garbage: its reason is cut as the window cuts messages.
    meter.Command("raw " + std::string(3000, 'y') + ",4\\r\\n");
    meter.Command("raw 19753,3\\r\\n");
    const auto line = log.Line();
    ASSERT_TRUE(line) << log.Stderr();
    // The first 35 characters are the six fields with their commas, up to the date-time.
    EXPECT_EQ(line->substr(0, 35), "0.12346,-18.17,-5.16,-5.16,19753,3,");
    EXPECT_EQ(log.Wait(), 0);
    const std::string said = log.Stderr();
    // The window's own conversion messages, about the record quoted with its line end.
    EXPECT_NE(said.find("record not understood: \"12345,x\\r\\n\": \"x\" is an invalid integer\n"), std::string::npos)
        << said;
    EXPECT_NE(said.find("record not understood: \"abc\\r\\n\": \"\" is an invalid integer\n"), std::string::npos)
        << said;
    EXPECT_NE(said.find("record not understood: \"12345 ,4\\r\\n\": \"12345 \" is an invalid integer\n"),
              std::string::npos)
        << said;
    // The 200 letters and the line end make 202 bytes. The quote stops after 60 of them, and the
    // full size is told beside it.
    EXPECT_NE(said.find("record not understood: \"" + std::string(60, 'z') + "\"... (202 bytes)"), std::string::npos)
        << said;
    // 3000 letters, ",4" and the line end are 3004 bytes. The reason is cut after 512 characters,
    // the opening quote and 511 letters, before the dots.
    EXPECT_NE(said.find("\"... (3004 bytes): \"" + std::string(511, 'y') + "...\n"), std::string::npos) << said;
    EXPECT_NE(said.find("1 readings, 1 lines written, 5 records not understood"), std::string::npos) << said;
}

// Lines the window's loose parse would take, but that the board never sends:
// garbage after the record, two range digits, a hex count, counts beyond the
// 16-bit converter, and glued records.
TEST_F(Oscarel_Log, Only_Lines_Of_The_Boards_Form_Are_Readings)
{
    Meter_Stand_In meter(link_, Fixed_Count);
    ASSERT_EQ(meter.Command("silent"), "ok silent");
    Log_Run log(folder_, {"--count", "2", "--uncalibrated", link_});
    log.Wait_Until_In_Step(meter);
    // Each one breaks the form in its own way: 32768 and -32769 lie one past the ends of the
    // count, 160016001 is two records run together, and 016000, -0 and +16000 have the right value
    // in a spelling the form does not allow.
    const std::vector<std::string> not_the_form = {
        "16019,4 junk", "16008,12", "$3E80,4",  "32768,4",  "-32769,4", "160016001,4", "016000,4",
        "-0,4",         " 16000,4", "+16000,4", "16000,4,", "16000;4",  "16000,",
    };
    for (const std::string& line : not_the_form)
        meter.Command("raw " + line + "\\r\\n");
    // The good records stand on the limits, the lowest and the highest count with the lowest and
    // the highest range digit. The second ends in a bare line feed, which is also a line end.
    meter.Command("raw -32768,0\\r\\n32767,9\\n");
    const std::string form = ": not the board's COUNT,RANGE (a count -32768 to 32767, a range digit)\n";
    for (const std::string fields : {",-32768,0,", ",32767,9,"}) {
        const auto line = log.Line();
        ASSERT_TRUE(line) << log.Stderr();
        EXPECT_NE(line->find(fields), std::string::npos) << *line;
    }
    EXPECT_EQ(log.Wait(), 0);
    const std::string said = log.Stderr();
    // The reason is read word for word for these five; the rest are covered by the total below.
    for (const std::string bad : {"16019,4 junk", "16008,12", "$3E80,4", "32768,4", "160016001,4"})
        EXPECT_NE(said.find("record not understood: \"" + bad + "\\r\\n\"" + form), std::string::npos) << said;
    EXPECT_NE(
        said.find("2 readings, 2 lines written, " + std::to_string(not_the_form.size()) + " records not understood"),
        std::string::npos)
        << said;
}

TEST_F(Oscarel_Log, Strict_Ends_At_The_First_Bad_Record)
{
    Meter_Stand_In meter(link_, Fixed_Count);
    ASSERT_EQ(meter.Command("silent"), "ok silent");
    Log_Run log(folder_, {"--strict", link_});
    log.Wait_Until_In_Step(meter);
    // All three go out in one write, so the good third record may already have been read when the
    // bad one is judged. It still must not become a line.
    meter.Command("raw 19753,3\\r\\n12345,\\r\\n32767,4\\r\\n");
    ASSERT_TRUE(log.Line()) << log.Stderr();
    // A status of its own, so that a script can tell a bad record from a silent meter or a lost
    // device.
    EXPECT_EQ(log.Wait(), 7);
    EXPECT_FALSE(log.Line(0ms)) << "a line after the bad record";
    EXPECT_NE(log.Stderr().find("record not understood: \"12345,\\r\\n\": \"\\r\" is an invalid integer"),
              std::string::npos)
        << log.Stderr();
}

// ---------------------------------------------------------------------------
// The device

TEST_F(Oscarel_Log, Meter_That_Vanishes_Is_Found_Again_And_Logging_Goes_On)
{
    auto first =
        std::make_unique<Meter_Stand_In>(link_, std::vector<std::string>{"--fixed", "--count", "111", "--rate", "20"});
    // No --count, so the program has no reason to end while the meter is away.
    Log_Run log(folder_, {link_});
    auto line = log.Line();
    ASSERT_TRUE(line) << log.Stderr();
    EXPECT_NE(line->find(",111,4,"), std::string::npos) << *line;
    first->Stop();
    ASSERT_TRUE(log.Said(link_ + " has gone at 20")) << log.Stderr();
    EXPECT_NE(log.Stderr().find("; trying it again every second\n"), std::string::npos) << log.Stderr();
    // Takes away the lines of the first simulator that are still in the pipe. The next line read
    // has to come from the second one.
    while (log.Line(0ms)) {}

    // At the same path but a different terminal behind it, so the program has to open the path
    // anew and cannot go on with its old descriptor.
    Meter_Stand_In second(link_, {"--fixed", "--count", "222", "--rate", "20"});
    ASSERT_TRUE(log.Said(link_ + " is back at 20", 5s)) << log.Stderr();
    ASSERT_TRUE(log.Said(" s; reading again\n", 5s)) << log.Stderr();
    line = log.Line();
    ASSERT_TRUE(line) << log.Stderr();
    EXPECT_NE(line->find(",222,4,"), std::string::npos) << *line;
    EXPECT_TRUE(log.Process().Running());
}

TEST_F(Oscarel_Log, Device_Another_Program_Has_Open_Is_Refused_Unless_Forced)
{
    Meter_Stand_In meter(link_, {"--rate", "20"});
    // The test itself is the other program here, which is why the message has to name getpid().
    const int other = ::open(link_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(other, 0);
    Log_Run refused(folder_, {"--count", "1", link_});
    EXPECT_EQ(refused.Wait(), 6);
    EXPECT_NE(refused.Stderr().find("is already open in another program (" + std::to_string(::getpid()) + " ("),
              std::string::npos)
        << refused.Stderr();
    EXPECT_FALSE(refused.Line(0ms));

    // The test still holds the port open, so the line shows that --force goes past the check that
    // refused the run before.
    Log_Run forced(folder_, {"--count", "1", "--force", link_});
    EXPECT_TRUE(forced.Line()) << forced.Stderr();
    EXPECT_EQ(forced.Wait(), 0);
    ::close(other);

    // A second logger is refused while the first reads.
    Log_Run first(folder_, {link_});
    // The test has closed its own descriptor just before; otherwise this run, without --force,
    // would be refused as well. Waiting for a line makes sure it has the port open before the
    // second one tries.
    ASSERT_TRUE(first.Line()) << first.Stderr();
    Log_Run second(folder_, {"--count", "1", link_});
    EXPECT_EQ(second.Wait(), 6);
    // Pid() is the program's own and not a shell's, because Log_Run starts it through exec.
    EXPECT_NE(second.Stderr().find(std::to_string(first.Process().Pid())), std::string::npos) << second.Stderr();
    EXPECT_TRUE(first.Process().Running());
}

struct Refusal_Case {
    std::vector<std::string> arguments;
    // The statuses seen in these tests: 2 for the command line or settings, 3 no reading in time,
    // 4 cannot open, 5 no permission, 6 in use elsewhere, 7 a bad record under --strict, 8
    // standard output closed, 9 not a terminal, 11 outside strict limits. Scripts may depend on
    // them.
    int status;
    // Looked for anywhere on standard error, so it need not be the whole line.
    std::string message;
};

TEST_F(Oscarel_Log, Bad_Command_Lines_And_Missing_Devices_Say_Why)
{
    const std::vector<Refusal_Case> cases = {
        {{"--impedance", "51", "/dev/null"}, 2, "--impedance must be one of 50 75 93"},
        {{"--format", "xml", "/dev/null"}, 2, "--format is csv or jsonl"},
        {{"--interval", "1,5", "/dev/null"}, 2, "--interval needs a number (with \".\" for decimals)"},
        {{"--count", "0", "/dev/null"}, 2, "--count needs a whole number above 0"},
        {{"--bogus"}, 2, "unknown option --bogus"},
        {{}, 2, "no DEVICE given, and saved_settings.cfg names none"},
        {{"--settings", "absent.cfg", "/dev/null"}, 2, "cannot use --settings absent.cfg: Cannot open absent.cfg"},
        {{"--uncalibrated", "--settings", "absent.cfg", "/dev/null"},
         2,
         "cannot use --settings absent.cfg: Cannot open absent.cfg"},
        {{"--settings", "bad.cfg", "/dev/null"},
         2,
         "cannot use --settings bad.cfg: line 2: \"abc\" is an invalid float"},
        {{"--settings", "garbage.cfg", "/dev/null"}, 2, "cannot use --settings garbage.cfg: line 1: \"xxxxxxxx"},
        // Only a terminal: a file would be read anew every second as fresh
        // readings, and /dev/zero or a FIFO give bytes no meter sent.
        {{"plain.txt"}, 9, "plain.txt is not a terminal"},
        {{"/dev/zero"}, 9, "/dev/zero is not a terminal"},
        {{"--force", "fifo"}, 9, "fifo is not a terminal"},
        {{"/dev/oscarel-no-such-port"}, 4, "cannot open /dev/oscarel-no-such-port: No such file or directory"},
        // The window's port names: COM299 is /dev/ttyS298.
        {{"com299"}, 4, "cannot open /dev/ttyS298: No such file or directory"},
    };
    Write_File(folder_ / "bad.cfg", "0.0625\nabc\n3\n");
    // One line of 10,000 letters where a number is expected. It shows that a message quoting the
    // file stays short, which the size check in the loop asks for.
    Write_File(folder_ / "garbage.cfg", std::string(10000, 'x') + "\n");
    Write_File(folder_ / "plain.txt", "16000,4\r\n16000,4\r\n");
    // Nobody writes to the FIFO, so a program that opened it and waited for a writer would hang.
    // Wait's limit turns that into a failed check.
    ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
    for (const Refusal_Case& refusal : cases) {
        Log_Run log(folder_, refusal.arguments);
        // Each refusal has to end by itself, within the 10 s that Wait allows, and without a line
        // on standard output.
        EXPECT_EQ(log.Wait(), refusal.status) << refusal.message;
        EXPECT_NE(log.Stderr().find(refusal.message), std::string::npos) << log.Stderr();
        // A reason of garbage is cut short, as the window cuts it.
        EXPECT_LT(log.Stderr().size(), 1000u) << log.Stderr();
        EXPECT_FALSE(log.Line(0ms));
    }
}

TEST_F(Oscarel_Log, Device_Without_Permission_Points_To_The_Dialout_Group)
{
    // Root may open anything: it runs the program as nobody instead.
    const std::string locked = folder_ / "locked";
    Write_File(locked, "");
    // A plain file with no rights at all stands in for a port. The program has to speak of the
    // permission and not of the file being no terminal.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    Log_Run log(folder_, {locked}, "C", ::geteuid() == 0);
    EXPECT_EQ(log.Wait(), 5);
    EXPECT_NE(log.Stderr().find("cannot open " + locked + ": Permission denied"), std::string::npos) << log.Stderr();
    EXPECT_NE(log.Stderr().find("dialout"), std::string::npos) << log.Stderr();
}

TEST(Oscarel_Log_Help, Help_And_Version)
{
    int status = -1;
    EXPECT_NE(Run_Command({OSCAREL_LOG, "--help"}, &status).find("usage: oscarel-log [OPTIONS] [DEVICE]"),
              std::string::npos);
    EXPECT_EQ(status, 0);
    // Compared as a whole, so nothing else may be printed with the version.
    EXPECT_EQ(Run_Command({OSCAREL_LOG, "--version"}, &status),
              std::string("oscarel-log ") + OSCAREL_VERSION_TEXT + "\nLicence: GPL-3.0-or-later\n");
    EXPECT_EQ(status, 0);
}

// ---------------------------------------------------------------------------
// Never a reading the meter did not give, never one lost or misplaced

TEST_F(Oscarel_Log, Tail_Of_A_Record_At_Open_Is_Never_A_Reading)
{
    // Records back to back at the line's own byte timing: most opens land
    // inside one, and the flush at open leaves its tail ("000,4").
    Meter_Stand_In meter(link_, {"--fixed", "--rate", "1000", "--byte-gap-us", "87"});
    // Thirty separate starts, as each gives one chance to land inside a record. The loop echoes
    // the status after each run, so a good run gives two lines and thirty make 60.
    const std::string output = Run_Command(
        {"/bin/sh", "-c",
         "for i in $(seq 30); do \"$0\" --count 1 --uncalibrated \"$1\" 2>/dev/null; echo \"status $?\"; done",
         OSCAREL_LOG, link_});
    const auto lines = Lines_Of_Text(output);
    ASSERT_EQ(lines.size(), 60u) << output;
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        // The first 33 characters, up to the count and its comma. A tail such as "000,4" would
        // read as a count of 0 and differ here.
        EXPECT_EQ(lines[i].substr(0, 33), "1.0000,+0.00,+13.01,+13.01,16000,") << lines[i];
        EXPECT_EQ(lines[i + 1], "status 0");
    }
}

// One standard descriptor closed by the shell before the program starts, with the status expected,
// whether a line comes out, and the message if there is one.
struct Closed_Descriptor_Case {
    std::string closed;
    std::string redirection;
    int status;
    bool line;
    std::string message;
};

// open() hands out the lowest free descriptor number. With 1 or 2 closed, the port could get that
// number, and lines or messages would then be written into the meter.
TEST_F(Oscarel_Log, Closed_Standard_Descriptors_Never_Put_The_Port_Where_Lines_Or_Messages_Go)
{
    const std::vector<Closed_Descriptor_Case> cases = {
        {"stdout", ">&-", 8, false, "standard output is closed"},
        {"stderr", "2>&-", 0, true, ""},
        {"stdin", "<&-", 0, true, "reading "},
    };
    for (const Closed_Descriptor_Case& closed : cases) {
        SCOPED_TRACE("closed " + closed.closed);
        // The peer stands in for the meter: it shows whatever is written to the port.
        Peer_Stand_In meter(folder_ / ("meter-" + closed.closed));
        const std::string err = folder_ / ("err-" + closed.closed);
        Child_Process log({"/bin/sh", "-c",
                           "exec \"$0\" --count 1 --force --uncalibrated \"$1\" 2>\"$2\" " + closed.redirection,
                           OSCAREL_LOG, meter.Path(), err},
                          folder_.Path());
        std::optional<int> status;
        const auto deadline = Clock::now() + 10s;
        // The records are sent again and again, because there is no telling when the port is open:
        // with stderr closed no message can say so. The line end in front closes any part of a
        // line that was caught.
        while (!status && Clock::now() < deadline) {
            meter.Send("\\r\\n16000,4\\r\\n");
            status = log.Wait(50ms);
        }
        // status is still empty when the program did not end in time, and an empty optional equals
        // no number, so that fails here too.
        EXPECT_EQ(status, closed.status) << File_Bytes(err);
        EXPECT_EQ(log.Read_Line(0ms).has_value(), closed.line);
        meter.Send("\\r\\n");
        // The peer keeps what the program writes to the port, and it has to have got nothing at
        // all.
        EXPECT_EQ(meter.Received(), "") << "written into the meter";
        if (closed.redirection != "2>&-") {
            EXPECT_NE(File_Bytes(err).find(closed.message), std::string::npos) << File_Bytes(err);
        }
    }
}

// The test reads nothing for some 4 s while records keep coming, then looks for one line per
// record. Lines can wait only inside the program, so this checks that it goes on reading the port
// while its output is blocked.
TEST_F(Oscarel_Log, Reader_That_Stalls_For_Seconds_At_The_Top_Rate_Loses_And_Glues_Nothing)
{
    Meter_Stand_In meter(link_, {"--rate", "1280"});
    ASSERT_EQ(meter.Command("silent"), "ok silent");
    Log_Run log(folder_, {"--uncalibrated", link_});
    log.Wait_Until_In_Step(meter);
    // Taken after the simulator was silenced, so the difference later on holds just the records
    // sent after "resume".
    const long long before = meter.Records_Sent();
    ASSERT_EQ(meter.Command("resume"), "ok resume");
    // Nobody reads its standard output meanwhile: the pipe is full within
    // a second, and the port's own buffer within a few more records.
    const auto deadline = Clock::now() + 30s;
    // 4 * 1280 = 5120 records are four seconds at this rate. The simulator's own counter is
    // watched and not the clock, so a slow machine cannot shorten the test.
    while (meter.Records_Sent() - before < 4 * 1280) {
        ASSERT_LT(Clock::now(), deadline) << "the simulator did not send 4 s of records";
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(meter.Command("silent"), "ok silent");
    // Read again after "silent", as some more records went out between the last look and the
    // command.
    const long long sent = meter.Records_Sent() - before;
    for (long long i = 0; i < sent; ++i) {
        const auto line = log.Line();
        ASSERT_TRUE(line) << "only " << i << " lines of " << sent << " records; stderr:\n" << log.Stderr();
        // The simulator's counts drift by 20 around 16000: a glued line is none of them.
        const std::size_t count_at = line->find(",16");
        // Two lines glued together would have more than six commas, and a line cut short fewer.
        ASSERT_EQ(std::count(line->begin(), line->end(), ','), 6) << *line;
        ASSERT_NE(count_at, std::string::npos) << *line;
        // From the comma before the count, five digits follow, and the next comma is at position
        // 6. ",16012,4," passes, while a count with more or fewer digits does not.
        ASSERT_EQ(line->substr(count_at + 6, 3), ",4,") << *line;
    }
    EXPECT_EQ(log.Stderr().find("dropping"), std::string::npos) << log.Stderr();
}

// The number of times `text` stands in `within`.
std::size_t Times(const std::string& within, const std::string& text)
{
    std::size_t times = 0;
    // Goes on one character after each find, so places that overlap would be counted as well.
    for (std::size_t at = within.find(text); at != std::string::npos; at = within.find(text, at + 1))
        ++times;
    return times;
}

TEST_F(Oscarel_Log, Meter_Unplugged_At_The_Top_Rate_Loses_None_Of_What_Came_Before)
{
    // Unique records at the line's top rate; the meter vanishes at once
    // (SIGKILL: its end of the line goes without a word) after a random
    // number of them, twenty times.
    constexpr int Unplugs = 20;
    // Each simulator counts up from its own multiple of 1500, so a count in the log tells which
    // simulator sent it, and no two records of the test are alike.
    constexpr long long Per_Meter = 1500;
    std::random_device seed_source;
    const unsigned seed = seed_source();
    std::mt19937 random(seed);
    // The seed is printed with a failure, so the same random numbers can be drawn again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Starts a simulator that counts up from first, and silences it. EXPECT is used because ASSERT
    // returns without a value and cannot stand in a function that returns one.
    const auto meter_from = [&](long long first) {
        auto meter = std::make_unique<Meter_Stand_In>(
            link_,
            std::vector<std::string>{"--sequence", "--count", std::to_string(first), "--range", "3", "--rate", "1280"});
        EXPECT_EQ(meter->Command("silent"), "ok silent");
        return meter;
    };
    auto meter = meter_from(0);
    Log_Run log(folder_, {"--uncalibrated", link_});
    log.Wait_Until_In_Step(*meter);
    std::vector<std::pair<long long, long long>> sent_runs;  // first and last count each meter sent
    std::vector<std::string> lines;
    for (int unplug = 0; unplug < Unplugs; ++unplug) {
        if (unplug > 0) {
            meter = meter_from(unplug * Per_Meter);
            const auto deadline = Clock::now() + 20s;
            // The first opening is not told as a return, so after n unplugs there should be n of
            // these messages. Counting them keeps an earlier one from being taken for this one.
            while (Times(log.Stderr(), " is back at ") < static_cast<std::size_t>(unplug)) {
                ASSERT_LT(Clock::now(), deadline) << "the meter was not opened again; stderr:\n" << log.Stderr();
                std::this_thread::sleep_for(5ms);
            }
            // The port was opened anew, so the program again waits for a line end before it takes
            // anything as a record. Without this, the first record would be dropped as a possible
            // tail.
            meter->Command("raw \\r\\n");
        }
        const long long before = meter->Records_Sent();
        // Stops 100 short of the simulator's share. Records that go out between the last look and
        // "silent" then still have counts below those of the next simulator.
        const long long wanted = std::uniform_int_distribution<long long>(1, Per_Meter - 100)(random);
        ASSERT_EQ(meter->Command("resume"), "ok resume");
        const auto deadline = Clock::now() + 30s;
        while (meter->Records_Sent() - before < wanted) {
            ASSERT_LT(Clock::now(), deadline) << "the simulator did not send its records";
            // Reads the lines along the way, so that a full pipe does not become part of what is
            // tested.
            while (auto line = log.Line(0ms))
                lines.push_back(*line);
        }
        ASSERT_EQ(meter->Command("silent"), "ok silent");
        const long long sent = meter->Records_Sent();
        ::kill(meter->Process().Pid(), SIGKILL);
        // The simulator's counter starts at 0 with its first count, so the last one sent is sent -
        // 1. For the third simulator (unplug 2) with before 0 and sent 700, the run is 3000 to
        // 3699.
        sent_runs.emplace_back(unplug * Per_Meter + before, unplug * Per_Meter + sent - 1);
        const auto gone_by = Clock::now() + 20s;
        // The next simulator takes over the same path. Waiting until the program has seen this one
        // go keeps the two from being mixed up.
        while (Times(log.Stderr(), " has gone at ") < static_cast<std::size_t>(unplug + 1)) {
            ASSERT_LT(Clock::now(), gone_by) << "the unplug was not seen; stderr:\n" << log.Stderr();
            std::this_thread::sleep_for(5ms);
        }
        meter->Stop();
    }
    ::kill(log.Process().Pid(), SIGTERM);
    // Runs until the program has closed its output, so the lines it still held when SIGTERM came
    // are counted too.
    while (auto line = log.Line(10s))
        lines.push_back(*line);
    std::vector<bool> logged(static_cast<std::size_t>(Unplugs * Per_Meter), false);
    for (const std::string& line : lines) {
        // volts,dBV,dBm,dBr,count,range,time
        std::size_t at = 0;
        // Finds the fourth comma, the one before the count. stoll then reads from there and stops
        // at the comma that follows.
        for (int field = 0; field < 4 && at != std::string::npos; ++field)
            at = line.find(',', at + 1);
        ASSERT_NE(at, std::string::npos) << line;
        const long long count = std::stoll(line.substr(at + 1));
        // A count outside the table is passed over, so a wrong line cannot write beyond its end.
        if (count >= 0 && count < static_cast<long long>(logged.size()))
            logged[static_cast<std::size_t>(count)] = true;
    }
    for (const auto& [first, last] : sent_runs) {
        // Looks only at what was sent after "resume" and before the kill. The answer must be 0,
        // since those records had left the simulator before it vanished.
        long long missing = 0;
        for (long long count = first; count <= last; ++count)
            missing += logged[static_cast<std::size_t>(count)] ? 0 : 1;
        EXPECT_EQ(missing, 0) << "of the records " << first << " to " << last << " sent before an unplug";
    }
}

TEST_F(Oscarel_Log, Ctrl_C_Stops_A_Shell_Loop_Around_It)
{
    Meter_Stand_In meter(link_, {"--rate", "20"});
    const std::string err = folder_ / "err";
    // Ctrl-C goes to the whole foreground process group: the shell and the
    // oscarel-log it waits for. The shell stops the loop only when that
    // ended by the signal.
    Child_Process loop({"setsid", "bash", "-c",
                        "for i in 1 2 3; do \"$0\" --uncalibrated \"$1\" 2>>\"$2\"; echo \"next $i\"; done",
                        OSCAREL_LOG, link_, err},
                       folder_.Path());
    // Waits for a first line, so the program is running inside the loop when the signal comes.
    ASSERT_TRUE(loop.Read_Line(5s)) << File_Bytes(err);
    ::kill(-loop.Pid(), SIGINT);
    // setsid gave the loop a process group of its own, numbered by its pid. The negative pid above
    // therefore signals bash and the program together, but not the test.
    const auto status = loop.Wait(10s);
    ::kill(-loop.Pid(), SIGTERM);  // on a failure, the next run of the loop
    EXPECT_EQ(status, 128 + SIGINT) << File_Bytes(err);
    // A loop that went on would have written "next 1", which has no commas and fails here.
    while (const auto line = loop.Read_Line(0ms))
        EXPECT_EQ(std::count(line->begin(), line->end(), ','), 6) << "the loop went on: " << *line;
    EXPECT_EQ(loop.Take_Pending(), "") << "a line cut short";
}

TEST_F(Oscarel_Log, Timeout_Counts_From_The_Last_Reading_Not_The_Last_Byte)
{
    Meter_Stand_In meter(link_, Fixed_Count);
    ASSERT_EQ(meter.Command("silent"), "ok silent");
    Log_Run log(folder_, {"--timeout", "0.5", link_});
    log.Wait_Until_In_Step(meter);
    meter.Command("raw 16000,4\\r\\n");
    // The first reading starts the clock that --timeout is measured by, so what follows tests the
    // time since a reading and not since the start.
    ASSERT_TRUE(log.Line()) << log.Stderr();
    // Then a meter at the wrong baud rate: bytes keep coming, none a record.
    std::optional<int> status;
    const auto deadline = Clock::now() + 10s;
    while (!status && Clock::now() < deadline) {
        // Sent every 50 ms, ten times as often as the timeout needs. If bytes alone put the end
        // off, the program would still be running after 10 s.
        meter.Command("raw \\xF8\\x80\\x06\\xF8\\r\\n");
        status = log.Wait(50ms);
    }
    EXPECT_EQ(status, 3) << log.Stderr();
    EXPECT_NE(log.Stderr().find("no reading for 0.5 s, though "), std::string::npos) << log.Stderr();
    EXPECT_NE(log.Stderr().find(" bytes arrived that were not the board's records"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Running unattended

TEST_F(Oscarel_Log, Output_File_Is_Appended_With_One_Header_And_Opened_Again_On_Sighup)
{
    Meter_Stand_In meter(link_, {"--rate", "20"});
    const std::string header = "volts,dBV,dBm,dBr,count,range,date time";
    const auto lines_in = [&](const std::string& name) { return Lines_Of_Text(File_Bytes(folder_ / name)); };
    // Waits up to 5 s for n lines and then counts once more for the answer, so lines that came
    // during the last sleep still count.
    const auto wait_for_lines = [&](const std::string& name, std::size_t n) {
        const auto deadline = Clock::now() + 5s;
        while (lines_in(name).size() < n && Clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        return lines_in(name).size() >= n;
    };
    Log_Run log(folder_, {"--header", "-o", "day.csv", "--uncalibrated", link_});
    // Three lines are the header and two readings, so the file that is moved away has data in it.
    ASSERT_TRUE(wait_for_lines("day.csv", 3)) << log.Stderr();
    // logrotate moves the file, then sends SIGHUP.
    std::filesystem::rename(folder_ / "day.csv", folder_ / "day.csv.1");
    ::kill(log.Process().Pid(), SIGHUP);
    // Until this message the program still writes to the moved file, since a rename does not
    // change what an open descriptor points to. Only then is a new day.csv expected.
    ASSERT_TRUE(log.Said("day.csv opened again (SIGHUP)")) << log.Stderr();
    ASSERT_TRUE(wait_for_lines("day.csv", 3)) << log.Stderr();
    EXPECT_TRUE(log.Process().Running());
    ::kill(log.Process().Pid(), SIGTERM);
    EXPECT_EQ(log.Wait(), 128 + SIGTERM);
    EXPECT_FALSE(log.Line(0ms)) << "a line on standard output with -o";

    // A run that appends to a file with lines writes no second header.
    Log_Run again(folder_, {"--header", "-o", "day.csv", "--count", "1", "--uncalibrated", link_});
    // This run finds a day.csv that already has lines. The checks below would see a second header
    // if it wrote one.
    EXPECT_EQ(again.Wait(), 0) << again.Stderr();
    for (const std::string name : {"day.csv.1", "day.csv"}) {
        const auto lines = lines_in(name);
        ASSERT_GE(lines.size(), 3u) << name;
        EXPECT_EQ(lines[0], header) << name;
        // The header has to be the first line and the only one of its kind, both in the moved file
        // and in the one that two runs wrote to.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), header), 1) << name;
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 6) << name << ": " << lines[i];
    }
}

TEST_F(Oscarel_Log, Wait_Takes_A_Device_That_Comes_Later)
{
    Log_Run log(folder_, {"--wait", "--count", "1", "--uncalibrated", link_});
    // Said while nothing exists at the path, which shows that --wait keeps the program running
    // where it would otherwise end with status 4.
    ASSERT_TRUE(log.Said("waiting for " + link_ + " to appear")) << log.Stderr();
    EXPECT_TRUE(log.Process().Running());
    Meter_Stand_In meter(link_, {"--rate", "20"});
    ASSERT_TRUE(log.Line()) << log.Stderr();
    EXPECT_EQ(log.Wait(), 0);
    EXPECT_NE(log.Stderr().find("reading " + link_), std::string::npos) << log.Stderr();
}

TEST_F(Oscarel_Log, Count_Without_Timeout_Gives_Up_After_Ten_Seconds)
{
    Meter_Stand_In meter(link_, Fixed_Count);
    ASSERT_EQ(meter.Command("silent"), "ok silent");
    Log_Run log(folder_, {"--count", "1", link_});
    // Wait is given 30 s, because its usual limit of 10 s would run out at the same time as the
    // program's own.
    EXPECT_EQ(log.Wait(30s), 3);
    EXPECT_NE(log.Stderr().find("the meter sent nothing for 10 s; giving up"), std::string::npos) << log.Stderr();
}

TEST_F(Oscarel_Log, Quiet_Says_Nothing_But_Errors)
{
    Meter_Stand_In meter(link_, {"--rate", "20"});
    Log_Run log(folder_, {"--quiet", "--count", "1", link_});
    // There is no message to wait for under --quiet, so a line on standard output is the sign that
    // it reads.
    ASSERT_TRUE(log.Line());
    EXPECT_EQ(log.Wait(), 0);
    EXPECT_EQ(log.Stderr(), "");
    Log_Run refused(folder_, {"--quiet", "/dev/oscarel-no-such-port"});
    EXPECT_EQ(refused.Wait(), 4);
    EXPECT_NE(refused.Stderr().find("cannot open /dev/oscarel-no-such-port"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Averaging, an attenuator in front, limits

// The line fields up to the date-time.
std::string Without_Date_Time(const std::string& line)
{
    // Cuts at the last comma, which stands before the date-time.
    return line.substr(0, line.rfind(','));
}

TEST_F(Oscarel_Log, Average_Writes_A_Line_Per_Block_Its_Mean_Spelled_As_The_Window_Spells_It)
{
    Meter_Stand_In meter(link_, Fixed_Count);
    ASSERT_EQ(meter.Command("silent"), "ok silent");
    Log_Run log(folder_, {"--uncalibrated", "--average", "4", "--count", "2", link_});
    log.Wait_Until_In_Step(meter);
    // Mean counts 19754 on range 3, then 16000 on range 4 (a block whose
    // first record was on range 3 is spelled for the range of its last).
    const std::vector<std::vector<std::string>> blocks = {{"19750,3", "19756,3", "19752,3", "19758,3"},
                                                          {"1600,3", "16000,4", "16000,4", "16000,4"}};
    // The second block mixes ranges: 1600 on range 3 is the voltage of 160 on range 4, so the mean
    // is (160 + 3 * 16000) / 4 = 12040 on range 4. In the first, 79016 / 4 = 19754.
    const std::vector<std::string> window = {Window_Line("19754,3", Window_State(50), System_Clock().Now()),
                                             Window_Line("12040,4", Window_State(50), System_Clock().Now())};
    for (std::size_t block = 0; block < blocks.size(); ++block) {
        for (std::size_t i = 0; i < blocks[block].size(); ++i) {
            meter.Command("raw " + blocks[block][i] + "\\r\\n");
            if (i + 1 < blocks[block].size()) {
                // Gives a line written too early 300 ms to show itself before the next record is
                // sent.
                EXPECT_FALSE(log.Line(300ms)) << "a line before its block was whole";
            }
        }
        const auto line = log.Line();
        ASSERT_TRUE(line) << log.Stderr();
        // The count and range are the last record's; the readouts the mean's.
        const std::string want = Without_Date_Time(window[block]);
        const std::string last = blocks[block].back();
        // The two rfind calls cut count and range off the expected line, and those of the block's
        // last record go in their place. The first block ends in 19758,3 although its readouts are
        // those of 19754.
        EXPECT_EQ(Without_Date_Time(*line), want.substr(0, want.rfind(',', want.rfind(',') - 1)) + "," + last) << block;
    }
    EXPECT_EQ(log.Wait(), 0);
}

TEST_F(Oscarel_Log, Offset_Raises_Every_Db_Value_And_Says_So_In_Json)
{
    Meter_Stand_In meter(link_, Fixed_Count);
    ASSERT_EQ(meter.Command("silent"), "ok silent");
    Log_Run log(folder_, {"--uncalibrated", "--offset", "20", "--format", "jsonl", "--count", "1", link_});
    log.Wait_Until_In_Step(meter);
    meter.Command("raw 19753,3\\r\\n");
    const auto line = log.Line();
    ASSERT_TRUE(line) << log.Stderr();
    // 20 dB is a factor of ten in voltage: 0.12346 V becomes 1.23460, still with five decimals,
    // and -18.17 dBV becomes 1.83. Count and range stay as the meter sent them.
    EXPECT_NE(line->find("\"volts\":1.23460,\"dBV\":1.83,\"dBm\":14.84,\"dBr\":14.84,\"count\":19753,\"range\":3"),
              std::string::npos)
        << *line;
    EXPECT_NE(line->find(",\"offset_dB\":20}"), std::string::npos) << *line;
    EXPECT_EQ(log.Wait(), 0);
}

TEST_F(Oscarel_Log, Limits_Judge_Each_Line_Count_The_Failures_And_Strictly_End_The_Run)
{
    Meter_Stand_In meter(link_, Fixed_Count);
    ASSERT_EQ(meter.Command("silent"), "ok silent");
    // dBm on range 3: 10000 -11.07, 11317 -10.00, 13000 -8.79.
    const struct {
        const char* record;
        const char* limit;
    } sweep[] = {{"10000,3", "low"}, {"11317,3", "pass"}, {"13000,3", "high"}, {"-1000,3", "low"}};
    // Without --quantity the limits judge dBm. The last record has a negative count, yet its dBm
    // is a number and lies below the lower limit.
    Log_Run log(folder_, {"--uncalibrated", "--limits", "-10.5:-9.5", "--format", "jsonl", "--count", "4", link_});
    log.Wait_Until_In_Step(meter);
    for (const auto& step : sweep) {
        meter.Command(std::string("raw ") + step.record + "\\r\\n");
        const auto line = log.Line();
        ASSERT_TRUE(line) << log.Stderr();
        EXPECT_NE(line->find(std::string(",\"limit\":\"") + step.limit + "\"}"), std::string::npos)
            << step.record << ": " << *line;
    }
    EXPECT_EQ(log.Wait(), 0);
    // The first, third and fourth of the four records lie outside; the second, at -10.00 dBm, lies
    // between the limits.
    EXPECT_TRUE(log.Said("3 lines outside the limits")) << log.Stderr();

    // Uses the same simulator, which is free again as the first run has ended. There is no --count
    // here, so the failed limit is the only thing that can end this run. -18.17 dBV lies inside
    // -20 to -10, and +6.23 does not.
    Log_Run strict(folder_, {"--uncalibrated", "--limits", "-20:-10", "--quantity", "dBV", "--strict-limits", link_});
    strict.Wait_Until_In_Step(meter);
    meter.Command("raw 19753,3\\r\\n");
    ASSERT_TRUE(strict.Line()) << strict.Stderr();
    meter.Command("raw 32767,4\\r\\n");
    // The line that failed is written, then the run ends.
    const auto failed = strict.Line();
    ASSERT_TRUE(failed) << strict.Stderr();
    EXPECT_EQ(failed->rfind("2.0480,+6.23,", 0), 0u) << *failed;
    EXPECT_EQ(strict.Wait(), 11);
    EXPECT_TRUE(strict.Said("a line outside the limits: +6.23")) << strict.Stderr();

    int status = -1;
    // Limits the wrong way round, a single limit, an unknown quantity, strict limits without
    // limits, an empty block and an offset that is too large. Each is a mistake in the command
    // line and has to give status 2 although the device is there.
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--limits", "-9:-10"},
                                                  {"--limits", "5"},
                                                  {"--quantity", "W"},
                                                  {"--strict-limits"},
                                                  {"--average", "0"},
                                                  {"--offset", "201"}}) {
        std::vector<std::string> command = {OSCAREL_LOG, "--uncalibrated"};
        command.insert(command.end(), wrong.begin(), wrong.end());
        command.push_back(link_);
        Run_Command(command, &status);
        EXPECT_EQ(status, 2) << wrong.front();
    }
}

}  // namespace
