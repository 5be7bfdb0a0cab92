// The real oscarel-trend under Xvfb, seen and driven from outside as a person
// would: the plotted step where its times and values put it on the screen,
// lines appended to a followed file counted as they come (a half-written
// line waited for, truncation and replacement read afresh), and the three
// exports made through their dialogs opening as what they claim to be.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "output/core/data_line.h"
#include "output/core/date_time.h"
#include "tests/binary/x_session.h"
#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/stand_ins.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The colours the program draws in: the first file's trace and the frame.
constexpr QRgb Trace_Rgb = 0x0072b2;
constexpr QRgb Frame_Rgb = 0x606060;
const std::string Title_End = " \u2014 Oscarel Trend";

const std::int64_t Ten_O_Clock = Civil_Ms(Local_Time{2025, 12, 14, 10, 0, 0, 0});

std::string Data_Text(std::int64_t time_ms, double volts)
{
    Data_Line line;
    line.time_ms = time_ms;
    line.volts = volts;
    line.dbv = 20 * std::log10(volts);
    line.dbm = line.dbv + 2.22;
    line.dbr = line.dbv;
    line.count = static_cast<std::int32_t>(volts * 10000);
    line.range = 3;
    line.volts_decimals = 5;
    return Format_Data_Line(line) + "\n";
}

// 21 readings a second apart from 10:00:00: 1 V up to 10:00:10, 3 V from 10:00:11.
std::string Step_Text()
{
    std::string text;
    for (int second = 0; second <= 20; ++second)
        text += Data_Text(Ten_O_Clock + second * 1000, second <= 10 ? 1.0 : 3.0);
    return text;
}

// A working folder, and settings of the program's own kept in it.
std::string Fresh_Folder(const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / ("trend_binary_" + std::to_string(::getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    return folder.string();
}

// The program's viewable window of exactly that title. (xdotool takes the
// title as a pattern, in which the parentheses of a point count would be
// special: the titles are compared here instead.)
std::vector<Window_Id> Titled_Windows(int pid, const std::string& title)
{
    int status = 0;
    std::istringstream ids(Run_Command(
        {"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", "."}, &status));
    std::vector<Window_Id> windows;
    for (Window_Id id = 0; ids >> id;)
        if (Window_Title(id) == title)
            windows.push_back(id);
    return windows;
}

std::optional<Window_Id> Wait_For_Title(int pid, const std::string& title, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::vector<Window_Id> windows = Titled_Windows(pid, title);
        if (!windows.empty())
            return windows.front();
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(50ms);
    }
}

class Trend_Run {
public:
    Trend_Run(const std::vector<std::string>& files, const std::string& folder) : process_(Arguments(files), folder)
    {
        Hold_Display();
    }
    ~Trend_Run() { process_.Terminate(); }
    std::optional<int> Wait_For_End(std::chrono::milliseconds timeout) { return process_.Wait(timeout); }

    Window_Id Wait_For_Title(const std::string& title, std::chrono::milliseconds timeout = 20s)
    {
        const std::string full = title + Title_End;
        const auto window = ::Wait_For_Title(process_.Pid(), full, timeout);
        if (!window) {
            std::string seen;
            for (const std::string& shown : Viewable_Window_Titles())
                seen += " [" + shown + "]";
            throw std::runtime_error("no window \"" + full + "\" came; windows:" + seen);
        }
        return *window;
    }
    int Pid() const { return process_.Pid(); }
    // Into the program's standard input.
    void Send_Line(const std::string& line) { process_.Write_Line(line); }
    // Its writer ends.
    void Close_Input() { process_.Close_Input(); }

private:
    static std::vector<std::string> Arguments(const std::vector<std::string>& files)
    {
        std::vector<std::string> argv{OSCAREL_TREND_BINARY};
        argv.insert(argv.end(), files.begin(), files.end());
        return argv;
    }
    Child_Process process_;
};

// Keys go to the window that has the focus: a window manager is asked to
// activate it, and without one the focus is set directly.
void Focus(Window_Id window)
{
    int status = 0;
    Run_Command({"sh", "-c", "xdotool windowactivate --sync " + std::to_string(window) + " 2>/dev/null"}, &status);
    Run_Command({"xdotool", "windowfocus", "--sync", std::to_string(window)}, &status);
}

void Pointer_Away()
{
    const Screen_Rect screen = Screen_Size();
    Run_Command(
        {"xdotool", "mousemove", "--sync", std::to_string(screen.width - 1), std::to_string(screen.height - 1)});
}

struct Picture {
    int width = 0;
    int height = 0;
    std::function<QRgb(int, int)> pixel;
};

Picture Of_Screen(const Pixels& pixels)
{
    return {pixels.width, pixels.height, [&pixels](int x, int y) {
                const std::size_t at = (static_cast<std::size_t>(y) * pixels.width + x) * 3;
                return qRgb(pixels.rgb[at], pixels.rgb[at + 1], pixels.rgb[at + 2]) & 0xffffff;
            }};
}

Picture Of_Image(const QImage& image)
{
    return {image.width(), image.height(), [&image](int x, int y) { return image.pixel(x, y) & 0xffffff; }};
}

// The inside of the plot's frame: the rows that hold the longest runs of the
// frame's colour are its top and bottom.
struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;
};

std::optional<Area> Find_Plot_Area(const Picture& picture)
{
    std::optional<Area> frame;
    for (int y = 0; y < picture.height; ++y) {
        int run = 0;
        for (int x = 0; x < picture.width; ++x) {
            run = picture.pixel(x, y) == Frame_Rgb ? run + 1 : 0;
            if (run < 300)
                continue;
            const int right = x;
            int left = x - run + 1;
            if (!frame)
                frame = Area{left, y, right, y};
            frame->bottom = y;
            frame->left = left;
            frame->right = std::max(frame->right, right);
        }
    }
    if (!frame || frame->bottom - frame->top < 100)
        return std::nullopt;
    return Area{frame->left + 1, frame->top + 1, frame->right - 1, frame->bottom - 1};
}

// The step of Step_Text, fitted: times edge to edge, values 0.9 V to 3.1 V.
// The area is found from the frame unless it is given. A smoothed picture
// spreads a line over a row more.
void Expect_Step_At_Its_Place(const Picture& picture, const std::string& where, std::optional<Area> area = std::nullopt,
                              double rows_off = 1.5)
{
    SCOPED_TRACE(where);
    if (!area)
        area = Find_Plot_Area(picture);
    ASSERT_TRUE(area) << "no plot frame in the picture";
    const double width = area->right - area->left + 1;
    const double height = area->bottom - area->top + 1;
    auto x_of = [&](double second) { return area->left + second * width / 20.0; };
    auto y_of = [&](double volts) { return area->top + (3.1 - volts) * (height - 1) / 2.2; };
    const double low = y_of(1.0);
    const double high = y_of(3.0);
    int last_low = -1;
    int first_high = -1;
    for (int x = area->left; x <= area->right; ++x) {
        std::vector<int> rows;
        for (int y = area->top; y <= area->bottom; ++y)
            if (picture.pixel(x, y) == Trace_Rgb)
                rows.push_back(y);
        for (const int y : rows) {
            if (std::abs(y - low) <= rows_off)
                last_low = x;
            if (std::abs(y - high) <= rows_off && first_high < 0)
                first_high = x;
        }
        if (x >= area->left + 2 && x <= x_of(10) - 3) {
            EXPECT_FALSE(rows.empty()) << "no trace at column " << x << ", before the step";
            for (const int y : rows)
                ASSERT_LE(std::abs(y - low), rows_off)
                    << "trace at row " << y << " in column " << x << " before the step; 1 V is at row " << low;
        }
        if (x >= x_of(11) + 3 && x <= area->right - 2) {
            EXPECT_FALSE(rows.empty()) << "no trace at column " << x << ", after the step";
            for (const int y : rows)
                ASSERT_LE(std::abs(y - high), rows_off)
                    << "trace at row " << y << " in column " << x << " after the step; 3 V is at row " << high;
        }
    }
    // The rise runs from the 10 s reading to the 11 s one.
    EXPECT_NEAR(last_low, x_of(10), 2.5);
    EXPECT_NEAR(first_high, x_of(11), 2.5);
}

TEST(Trend_Display, The_Step_Is_Plotted_Where_Its_Times_And_Values_Put_It)
{
    const std::string folder = Fresh_Folder("display");
    Write_File(fs::path(folder) / "step.txt", Step_Text());
    Trend_Run run({"step.txt"}, folder);
    const Window_Id window = run.Wait_For_Title("step.txt (21 points)");
    Pointer_Away();
    const Screen_Rect where = Settled_Geometry(window);
    // The first picture may still be on its way; it is the one awaited.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        const Pixels pixels = Grab(where);
        const Picture picture = Of_Screen(pixels);
        if (Find_Plot_Area(picture) || std::chrono::steady_clock::now() >= deadline) {
            Expect_Step_At_Its_Place(picture, "on the screen");
            break;
        }
        std::this_thread::sleep_for(100ms);
    }
}

TEST(Trend_Display, Started_In_A_Folder_With_Results_Txt_It_Shows_That_File)
{
    const std::string folder = Fresh_Folder("default_file");
    Write_File(fs::path(folder) / "Results.txt", Step_Text() + "not a reading\n");
    Trend_Run run({}, folder);
    run.Wait_For_Title("Results.txt (21 points)");
}

void Append(const fs::path& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file << text;
    if (!file)
        throw std::runtime_error("cannot append to " + path.string());
}

TEST(Trend_Follow, Appended_Lines_Show_And_A_Changed_File_Is_Read_Afresh)
{
    const std::string folder = Fresh_Folder("follow");
    const fs::path a = fs::path(folder) / "a.txt";
    const fs::path b = fs::path(folder) / "b.txt";
    std::int64_t a_time = Ten_O_Clock;
    std::int64_t b_time = Ten_O_Clock;
    auto a_line = [&](double volts) { return Data_Text(a_time += 1000, volts); };
    auto b_line = [&](double volts) { return Data_Text(b_time += 1000, volts); };
    Write_File(a, a_line(1) + a_line(1) + a_line(1));
    Write_File(b, b_line(2));
    Trend_Run run({"a.txt", "b.txt"}, folder);
    auto points = [](int n) { return "a.txt, b.txt (" + std::to_string(n) + " points)"; };
    run.Wait_For_Title(points(4));

    Append(a, a_line(1.5) + a_line(1.6));
    run.Wait_For_Title(points(6));

    // Half a line: b's lines, each seen on its own poll, show that a has been
    // read past the half at least once.
    const std::string whole = a_line(2.5);
    Append(a, whole.substr(0, whole.size() / 2));
    Append(b, b_line(2));
    run.Wait_For_Title(points(7));
    Append(b, b_line(2));
    run.Wait_For_Title(points(8));
    // Its end comes: one whole line, neither lost nor skipped as two bad halves.
    Append(a, whole.substr(whole.size() / 2));
    run.Wait_For_Title(points(9));

    // Truncated and written anew: read from the start.
    a_time = Ten_O_Clock;
    Write_File(a, a_line(1) + a_line(1));
    run.Wait_For_Title(points(5));

    // Replaced by another file renamed over it.
    const fs::path replacement = fs::path(folder) / "a.txt.new";
    Write_File(replacement, a_line(4) + a_line(4) + a_line(4) + a_line(4) + a_line(4) + a_line(4));
    fs::rename(replacement, a);
    run.Wait_For_Title(points(9));
}

// Presses the export's keys, answers its dialog with a file name in the
// program's folder, and waits for the file.
void Export_Through_Dialog(const Trend_Run& run, Window_Id window, const std::string& keys,
                           const std::string& dialog_title, const fs::path& file)
{
    Focus(window);
    Press_Keys(keys);
    const auto dialog = Wait_For_Title(run.Pid(), dialog_title + Title_End, 20s);
    ASSERT_TRUE(dialog) << "no dialog \"" << dialog_title << "\" after " << keys;
    Focus(*dialog);
    Type_Text(file.filename().string());
    Press_Keys("Return");
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!fs::exists(file)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no " << file << " written";
        std::this_thread::sleep_for(50ms);
    }
}

TEST(Trend_Export, Png_Svg_And_Csv_Open_As_What_They_Are)
{
    const std::string folder = Fresh_Folder("export");
    const std::string step = Step_Text();
    Write_File(fs::path(folder) / "step.txt", step);
    Trend_Run run({"step.txt"}, folder);
    const Window_Id window = run.Wait_For_Title("step.txt (21 points)");

    const fs::path png = fs::path(folder) / "plot.png";
    Export_Through_Dialog(run, window, "ctrl+e", "Export Plot as PNG", png);
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png.string()), "PNG")) << "the PNG does not decode";
    Expect_Step_At_Its_Place(Of_Image(image), "in the exported PNG");

    const fs::path svg = fs::path(folder) / "plot.svg";
    Export_Through_Dialog(run, window, "ctrl+shift+e", "Export Plot as SVG", svg);
    QFile svg_file(QString::fromStdString(svg.string()));
    ASSERT_TRUE(svg_file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg_file);
    bool svg_root = false;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && !svg_root)
            svg_root = xml.name() == QLatin1String("svg");
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(svg_root);
    QSvgRenderer renderer(QString::fromStdString(svg.string()));
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), image.size())) << "the SVG and the PNG have the plot's size";
    QImage drawn(image.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter);
    painter.end();
    // The renderer smooths the lines: any clearly blue pixel is the trace.
    const Picture rendered{drawn.width(), drawn.height(), [&drawn](int x, int y) {
                               const QColor c = drawn.pixelColor(x, y);
                               return c.blue() - c.red() > 40 && c.blue() > c.green() ? Trace_Rgb : c.rgb() & 0xffffff;
                           }};
    Expect_Step_At_Its_Place(rendered, "in the exported SVG", Find_Plot_Area(Of_Image(image)), 2.5);

    // Zoomed to the middle half, 10:00:05 to 10:00:15: those eleven lines.
    Focus(window);
    Press_Keys("plus");
    const fs::path csv = fs::path(folder) / "span.csv";
    Export_Through_Dialog(run, window, "ctrl+shift+s", "Export Visible Span as CSV", csv);
    std::vector<std::string> lines;
    std::istringstream all(step);
    for (std::string line; std::getline(all, line);)
        lines.push_back(line + "\n");
    std::string expected;
    for (int second = 5; second <= 15; ++second)
        expected += lines[static_cast<std::size_t>(second)];
    const std::string written = File_Bytes(csv);
    EXPECT_EQ(written, expected);
    std::istringstream reread(written);
    std::size_t n = 5;
    for (std::string line; std::getline(reread, line); ++n) {
        const auto point = Parse_Data_Line(line);
        ASSERT_TRUE(point) << line;
        const auto original = Parse_Data_Line(lines[n].substr(0, lines[n].size() - 1));
        EXPECT_EQ(point->time_ms, original->time_ms);
        EXPECT_EQ(point->volts, original->volts);
        EXPECT_EQ(point->count, original->count);
    }
}

// A view zoomed in at the end of a followed file, and the writer starting a
// new run: emptying the file and writing again later, or rewriting it at
// once with earlier times. The visible span, exported, holds the new run's
// last readings.
struct Restart {
    const char* name;
    bool emptied_first;
    std::int64_t new_start_ms;
};

class Trend_Follow_Restart : public testing::TestWithParam<Restart> {};

TEST_P(Trend_Follow_Restart, The_View_Moves_To_The_New_Run)
{
    const std::string folder = Fresh_Folder(std::string("restart_") + GetParam().name);
    const fs::path data = fs::path(folder) / "run.txt";
    Write_File(data, Step_Text());
    Trend_Run run({"run.txt"}, folder);
    const Window_Id window = run.Wait_For_Title("run.txt (21 points)");
    Focus(window);
    Press_Keys("plus");
    Press_Keys("End");
    auto new_run = [&](int lines) {
        std::string text;
        for (int second = 0; second < lines; ++second)
            text += Data_Text(GetParam().new_start_ms + second * 1000, 2.0);
        return text;
    };
    if (GetParam().emptied_first) {
        std::ofstream(data, std::ios::binary | std::ios::trunc).flush();
        run.Wait_For_Title("run.txt (0 points)");
    }
    {
        std::ofstream writer(data, std::ios::binary | std::ios::trunc);
        writer << new_run(30);
    }
    run.Wait_For_Title("run.txt (30 points)");
    const fs::path csv = fs::path(folder) / "span.csv";
    Export_Through_Dialog(run, window, "ctrl+shift+s", "Export Visible Span as CSV", csv);
    const std::string written = File_Bytes(csv);
    const std::string all = new_run(30);
    const std::string last_line = all.substr(all.rfind('\n', all.size() - 2) + 1);
    EXPECT_NE(written.find(last_line), std::string::npos) << "the visible span lacks the newest reading:\n" << written;
}

INSTANTIATE_TEST_SUITE_P(Runs, Trend_Follow_Restart,
                         testing::Values(Restart{"emptied_then_later", true, Ten_O_Clock + 3'600'000},
                                         Restart{"rewritten_earlier", false, Ten_O_Clock - 3'600'000}),
                         [](const testing::TestParamInfo<Restart>& info) { return std::string(info.param.name); });

// A file the user must not lose, chosen as the span's export target in the
// dialog and "replace" confirmed: each way of naming it is refused, and so
// is a file another program is appending to.
std::string Shown_Titles()
{
    std::string titles;
    for (const std::string& title : Viewable_Window_Titles())
        if (!title.empty())
            titles += " [" + title + "]";
    return titles;
}

struct Guarded_Target {
    const char* name;
    // Makes the target beside the shown file and names it.
    std::function<fs::path(const fs::path& shown)> make;
    bool appended_to;
};

std::size_t Entries(const fs::path& folder)
{
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++entries;
    return entries;
}

class Trend_Export_Refused : public testing::TestWithParam<Guarded_Target> {};

TEST_P(Trend_Export_Refused, The_Target_Is_Left_As_It_Was)
{
    const std::string folder = Fresh_Folder(std::string("refused_") + GetParam().name);
    const fs::path shown = fs::path(folder) / "Results.txt";
    Write_File(shown, Step_Text());
    const fs::path target = GetParam().make(shown);
    // The other program: this test, holding the file open to append to it.
    std::optional<std::ofstream> appender;
    if (GetParam().appended_to)
        appender.emplace(target, std::ios::binary | std::ios::app);
    const std::string before = File_Bytes(target);
    ASSERT_FALSE(before.empty());
    const std::size_t entries = Entries(folder);

    Trend_Run run({}, folder);
    const Window_Id window = run.Wait_For_Title("Results.txt (21 points)");
    Focus(window);
    Press_Keys("plus");
    const std::string dialog_title = "Export Visible Span as CSV" + Title_End;
    Press_Keys("ctrl+shift+s");
    const auto dialog = Wait_For_Title(run.Pid(), dialog_title, 20s);
    ASSERT_TRUE(dialog) << "no export dialog";
    Focus(*dialog);
    Type_Text(target.filename().string());
    Press_Keys("Return");
    // The dialog asks whether to replace the file; the answer is yes.
    const auto asked_by = std::chrono::steady_clock::now() + 20s;
    std::optional<Window_Id> question;
    while (!question) {
        for (const Window_Id shown_window : Titled_Windows(run.Pid(), dialog_title))
            if (shown_window != *dialog)
                question = shown_window;
        ASSERT_LT(std::chrono::steady_clock::now(), asked_by)
            << "no question whether to replace " << target << "; windows:" << Shown_Titles();
        std::this_thread::sleep_for(50ms);
    }
    Focus(*question);
    Press_Keys("alt+y");
    const auto refusal = Wait_For_Title(run.Pid(), "oscarel-trend" + Title_End, 20s);
    ASSERT_TRUE(refusal) << "no refusal shown";
    EXPECT_EQ(File_Bytes(target), before);
    EXPECT_EQ(File_Bytes(shown), Step_Text());
    EXPECT_EQ(Entries(folder), entries) << "a file was added to or taken from " << folder;
    Focus(*refusal);
    Press_Keys("Return");
    run.Wait_For_Title("Results.txt (21 points)");
}

INSTANTIATE_TEST_SUITE_P(Targets, Trend_Export_Refused,
                         testing::Values(Guarded_Target{"itself", [](const fs::path& shown) { return shown; }, false},
                                         Guarded_Target{"symbolic_link",
                                                        [](const fs::path& shown) {
                                                            const fs::path link = shown.parent_path() / "link.txt";
                                                            fs::create_symlink(shown.filename(), link);
                                                            return link;
                                                        },
                                                        false},
                                         Guarded_Target{"hard_link",
                                                        [](const fs::path& shown) {
                                                            const fs::path link =
                                                                shown.parent_path() / "second name.txt";
                                                            fs::create_hard_link(shown, link);
                                                            return link;
                                                        },
                                                        false},
                                         Guarded_Target{"appended_to",
                                                        [](const fs::path& shown) {
                                                            const fs::path logged = shown.parent_path() / "logged.txt";
                                                            Write_File(logged, Step_Text());
                                                            return logged;
                                                        },
                                                        true}),
                         [](const testing::TestParamInfo<Guarded_Target>& info) {
                             return std::string(info.param.name);
                         });

// A fresh folder holding step.txt, and the program started there showing it.
struct Step_Shown {
    explicit Step_Shown(const std::string& name)
        : folder(Fresh_Folder(name)),
          run((Write_File(fs::path(folder) / "step.txt", Step_Text()), std::vector<std::string>{"step.txt"}), folder),
          window(run.Wait_For_Title("step.txt (21 points)"))
    {
    }
    std::string folder;
    Trend_Run run;
    Window_Id window;
};

// The settings file the program keeps, once it has ended.
std::string Saved_Settings(const std::string& folder)
{
    return File_Bytes(fs::path(folder) / "config" / "Oscarel" / "oscarel-trend.conf");
}

void Close_And_Wait(Trend_Run& run, Window_Id window)
{
    Close_Window(window);
    ASSERT_EQ(run.Wait_For_End(20s), std::optional<int>(0)) << "closing the window did not end the program";
}

TEST(Trend_Keys, After_A_Quantity_Is_Chosen_The_Arrows_Go_To_The_Plot)
{
    Step_Shown shown("arrows");
    auto& [folder, run, window] = shown;
    Focus(window);
    // From the plot to the quantity box, and the next quantity chosen there.
    Press_Keys("Tab");
    Press_Keys("Down");
    Press_Keys("Down");
    Press_Keys("Down");
    Close_And_Wait(run, window);
    EXPECT_NE(Saved_Settings(folder).find("quantity=dBV"), std::string::npos) << Saved_Settings(folder);
}

// Opens the writing end of a pipe once a reader has opened the other, and
// closes it again.
void Write_Nothing_Into(const fs::path& pipe)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return;
        }
        ASSERT_EQ(errno, ENXIO) << "cannot open " << pipe;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "nobody opened " << pipe << " to read it";
        std::this_thread::sleep_for(20ms);
    }
}

// The window answers while a file is being read: here a pipe that no
// program writes to yet, which takes as long to open as one cares to wait.
void Expect_The_Window_Answers(const Trend_Run& run, Window_Id window, const std::string& while_what)
{
    SCOPED_TRACE(while_what);
    Focus(window);
    Press_Keys("alt+h");
    Press_Keys("k");
    const auto keys = Wait_For_Title(run.Pid(), "Keys and Mouse" + Title_End, 20s);
    ASSERT_TRUE(keys) << "the window does not answer " << while_what << "; windows:" << Shown_Titles();
    Focus(*keys);
    Press_Keys("Return");
}

TEST(Trend_Reading, The_Window_Answers_While_Files_Are_Read)
{
    const std::string folder = Fresh_Folder("reading");
    Write_File(fs::path(folder) / "step.txt", Step_Text());
    const fs::path pipe = fs::path(folder) / "pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Trend_Run run({"step.txt"}, folder);
    const Window_Id window = run.Wait_For_Title("step.txt (21 points)");

    Focus(window);
    Press_Keys("ctrl+o");
    const auto dialog = Wait_For_Title(run.Pid(), "Open Data Files" + Title_End, 20s);
    ASSERT_TRUE(dialog) << "no open dialog";
    Focus(*dialog);
    Type_Text("pipe.txt");
    Press_Keys("Return");
    ASSERT_TRUE(Wait_Until_No_Window("Open Data Files" + Title_End, 20s, run.Pid()));
    Expect_The_Window_Answers(run, window, "while a file is opened");
    Write_Nothing_Into(pipe);
    run.Wait_For_Title("pipe.txt (0 points)");

    Focus(window);
    Press_Keys("alt+3");  // dBm: the files are read again
    Expect_The_Window_Answers(run, window, "while the quantity is switched");
    // Quitting does not wait for a reading that never ends.
    Close_And_Wait(run, window);
    EXPECT_NE(Saved_Settings(folder).find("quantity=dBm"), std::string::npos) << Saved_Settings(folder);
}

TEST(Trend_Display, A_File_Named_In_Bytes_That_Are_Not_Utf8_Is_Shown)
{
    const std::string folder = Fresh_Folder("latin1_name");
    Write_File(fs::path(folder) / "caf\xe9.txt", Step_Text());
    Trend_Run run({"caf\xe9.txt"}, folder);
    run.Wait_For_Title("caf\uFFFD.txt (21 points)");
}

TEST(Trend_Display, Lines_Piped_Into_The_Standard_Input_Show_As_They_Come)
{
    const std::string folder = Fresh_Folder("standard_input");
    Trend_Run run({"-"}, folder);
    std::istringstream lines(Step_Text());
    int sent = 0;
    for (std::string line; sent < 10 && std::getline(lines, line); ++sent)
        run.Send_Line(line);
    run.Wait_For_Title("standard input (10 points)");
    for (std::string line; std::getline(lines, line);)
        run.Send_Line(line);
    run.Wait_For_Title("standard input (21 points)");
}

// Presses the export's keys, takes the name its dialog proposes as it is,
// and waits for that file; no refusal may come meanwhile.
void Export_Under_Proposed_Name(const Trend_Run& run, Window_Id window, const std::string& keys,
                                const std::string& dialog_title, const fs::path& proposed)
{
    Focus(window);
    Press_Keys(keys);
    const auto dialog = Wait_For_Title(run.Pid(), dialog_title + Title_End, 20s);
    ASSERT_TRUE(dialog) << "no dialog \"" << dialog_title << "\" after " << keys;
    Focus(*dialog);
    Press_Keys("Return");
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!fs::exists(proposed)) {
        ASSERT_TRUE(Titled_Windows(run.Pid(), "oscarel-trend" + Title_End).empty()) << "the proposed name was refused";
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no " << proposed << " written";
        std::this_thread::sleep_for(50ms);
    }
}

TEST(Trend_Export, A_Name_Is_Proposed_And_An_Extension_Added)
{
    Step_Shown shown("export_names");
    auto& [folder, run, window] = shown;
    // The proposal taken as it is: the data file's name, as a picture.
    const fs::path proposed = fs::path(folder) / "step.png";
    Export_Under_Proposed_Name(run, window, "ctrl+e", "Export Plot as PNG", proposed);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // A name typed without an extension.
    Focus(window);
    Press_Keys("ctrl+shift+e");
    const auto svg_dialog = Wait_For_Title(run.Pid(), "Export Plot as SVG" + Title_End, 20s);
    ASSERT_TRUE(svg_dialog);
    Focus(*svg_dialog);
    Press_Keys("ctrl+a");
    Type_Text("drawing");
    Press_Keys("Return");
    const fs::path typed = fs::path(folder) / "drawing.svg";
    while (!fs::exists(typed)) {
        if (std::chrono::steady_clock::now() >= deadline + 20s) {
            std::string files;
            for (const auto& entry : fs::directory_iterator(folder))
                files += " " + entry.path().filename().string();
            FAIL() << "no " << typed << " written; the folder holds" << files << "; windows:" << Shown_Titles();
        }
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_FALSE(fs::exists(fs::path(folder) / "drawing"));
    QImage image;
    EXPECT_TRUE(image.load(QString::fromStdString(proposed.string()), "PNG"));
}

TEST(Trend_Export, Ctrl_C_Puts_The_Plot_On_The_Clipboard)
{
    Step_Shown shown("clipboard");
    auto& [folder, run, window] = shown;
    Focus(window);
    Press_Keys("ctrl+c");
    // Pasted as an image elsewhere: the plot as an export would draw it.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    QImage image;
    for (;;) {
        int status = 0;
        const std::string png = Run_Command(
            {"sh", "-c", "exec timeout 10 xclip -selection clipboard -t image/png -o 2>/dev/null"}, &status);
        if (status == 0 &&
            image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG"))
            break;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no image on the clipboard";
        std::this_thread::sleep_for(100ms);
    }
    Expect_Step_At_Its_Place(Of_Image(image), "pasted from the clipboard");
}

TEST(Trend_Settings, Recent_Files_Are_Kept_When_The_Program_Is_Killed)
{
    Step_Shown shown("recent_killed");
    auto& [folder, run, window] = shown;
    ::kill(run.Pid(), SIGKILL);
    ASSERT_TRUE(run.Wait_For_End(20s));
    EXPECT_NE(Saved_Settings(folder).find((fs::path(folder) / "step.txt").string()), std::string::npos)
        << Saved_Settings(folder);
}

TEST(Trend_Settings, Kept_Where_The_Desktop_Keeps_Them_And_Oscarel_s_Own_Left_Alone)
{
    const std::string folder = Fresh_Folder("settings");
    Write_File(fs::path(folder) / "step.txt", Step_Text());
    Trend_Run run({"step.txt"}, folder);
    const Window_Id window = run.Wait_For_Title("step.txt (21 points)");
    Focus(window);
    Press_Keys("alt+3");  // dBm
    Close_Window(window);
    ASSERT_EQ(run.Wait_For_End(20s), std::optional<int>(0)) << "closing the window did not end the program";

    const std::string settings = File_Bytes(fs::path(folder) / "config" / "Oscarel" / "oscarel-trend.conf");
    EXPECT_NE(settings.find("quantity=dBm"), std::string::npos) << settings;
    EXPECT_NE(settings.find((fs::path(folder) / "step.txt").string()), std::string::npos) << settings;
    EXPECT_NE(settings.find("geometry="), std::string::npos) << settings;
    EXPECT_FALSE(fs::exists(fs::path(folder) / "saved_settings.cfg"));
}

// ---------------------------------------------------------------------------
// What the status bar says about the files, and the files the loggers write

// The messages at the right of the status bar, as a person copies them:
// the line selected with a triple click near its end, and pasted from the
// primary selection. "" when there is none to select.
std::string Status_Messages(Window_Id window)
{
    constexpr char Nothing[] = "(nothing selected)";
    int status = 0;
    Run_Command({"sh", "-c", std::string("printf '") + Nothing + "' | xclip -selection primary -i >/dev/null 2>&1"},
                &status);
    const Screen_Rect where = Window_Geometry(window);
    Run_Command({"xdotool", "mousemove", "--sync", std::to_string(where.left + where.width - Scaled(40)),
                 std::to_string(where.top + where.height - Scaled(11)), "click", "--repeat", "3", "--delay", "60",
                 "1"});
    const std::string text =
        Run_Command({"sh", "-c", "exec timeout 10 xclip -selection primary -o 2>/dev/null"}, &status);
    Pointer_Away();
    return text == Nothing ? "" : text;
}

// The statistics row of the first file, copied the same way.
std::string Statistics_Row(Window_Id window)
{
    int status = 0;
    Run_Command({"sh", "-c", "printf '' | xclip -selection primary -i >/dev/null 2>&1"}, &status);
    const Screen_Rect where = Window_Geometry(window);
    Run_Command({"xdotool", "mousemove", "--sync", std::to_string(where.left + Scaled(40)),
                 std::to_string(where.top + where.height - Scaled(45)), "click", "--repeat", "3", "--delay", "60",
                 "1"});
    const std::string text =
        Run_Command({"sh", "-c", "exec timeout 10 xclip -selection primary -o 2>/dev/null"}, &status);
    Pointer_Away();
    return text;
}

// Waits until the status bar's messages hold `text`; returns them.
// What the status bar says about the pointer and the cursors, copied the same
// way, once it holds `text`.
std::string Wait_For_Readout(Window_Id window, const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        int status = 0;
        Run_Command({"sh", "-c", "printf '' | xclip -selection primary -i >/dev/null 2>&1"}, &status);
        const Screen_Rect where = Window_Geometry(window);
        Run_Command({"xdotool", "mousemove", "--sync", std::to_string(where.left + Scaled(40)),
                     std::to_string(where.top + where.height - Scaled(11)), "click", "--repeat", "3", "--delay", "60",
                     "1"});
        const std::string shown =
            Run_Command({"sh", "-c", "exec timeout 10 xclip -selection primary -o 2>/dev/null"}, &status);
        Pointer_Away();
        if (shown.find(text) != std::string::npos)
            return shown;
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("the status bar never said \"" + text + "\" in 20 s; it said \"" + shown + "\"");
        std::this_thread::sleep_for(200ms);
    }
}

std::string Wait_For_Status(Window_Id window, const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        const std::string shown = Status_Messages(window);
        if (shown.find(text) != std::string::npos)
            return shown;
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("the status bar never said \"" + text + "\"; it says \"" + shown + "\"");
        // Past the double-click time (Qt's is 400 ms): the next clicks are
        // a triple click of their own, not more of the last.
        std::this_thread::sleep_for(600ms);
    }
}

// A real oscarel-log reading the meter stand-in of the folder.
class Logger_Run {
public:
    Logger_Run(const std::string& folder, const std::vector<std::string>& options)
        : meter_(folder + "/meter", {"--rate", "20"}),
          process_(Arguments(folder, options), folder)
    {
    }
    // Until it ends, which --count makes it do.
    void Expect_To_End()
    {
        const auto status = process_.Wait(20s);
        ASSERT_EQ(status, std::optional<int>(0)) << "oscarel-log did not write its lines and end";
    }
    std::optional<std::string> Line() { return process_.Read_Line(20s); }
    int Pid() const { return process_.Pid(); }
    Meter_Stand_In& Meter() { return meter_; }

private:
    static std::vector<std::string> Arguments(const std::string& folder, const std::vector<std::string>& options)
    {
        std::vector<std::string> argv{OSCAREL_LOG_BINARY, "--uncalibrated", "--quiet"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(folder + "/meter");
        return argv;
    }
    Meter_Stand_In meter_;
    Child_Process process_;
};

TEST(Trend_Logged, Json_Lines_And_A_Header_As_Oscarel_Log_Writes_Them_Are_Read_With_Nothing_Skipped)
{
    const std::string folder = Fresh_Folder("logged_files");
    {
        Logger_Run json(folder, {"--format", "jsonl", "--count", "5", "-o", "day.jsonl"});
        json.Expect_To_End();
    }
    {
        Logger_Run header(folder, {"--header", "--count", "4", "-o", "day.csv"});
        header.Expect_To_End();
    }
    ASSERT_EQ(File_Bytes(fs::path(folder) / "day.csv").rfind("volts,dBV,dBm,dBr,count,range,date time\n", 0), 0u);
    for (const auto& [name, points] : {std::pair{"day.csv", 4}, std::pair{"day.jsonl", 5}}) {
        SCOPED_TRACE(name);
        Trend_Run run({name}, folder);
        const Window_Id window = run.Wait_For_Title(std::string(name) + " (" + std::to_string(points) + " points)");
        const std::string said = Status_Messages(window);
        EXPECT_EQ(said.find("skipped"), std::string::npos) << said;
        Close_And_Wait(run, window);
    }
}

TEST(Trend_Logged, Json_Lines_Piped_From_Oscarel_Log_Show_As_They_Come)
{
    const std::string folder = Fresh_Folder("logged_pipe");
    Logger_Run log(folder, {"--format", "jsonl"});
    Trend_Run run({"-"}, folder);
    for (int n = 1; n <= 3; ++n) {
        const auto line = log.Line();
        ASSERT_TRUE(line) << "oscarel-log wrote no line";
        run.Send_Line(*line);
        run.Wait_For_Title("standard input (" + std::to_string(n) + (n == 1 ? " point)" : " points)"));
    }
}

// The data lines in a file the logger writes, its header left out.
int Data_Lines_In(const fs::path& path)
{
    const std::string text = File_Bytes(path);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) - (text.rfind("volts,", 0) == 0 ? 1 : 0);
}

// Waits until the title counts the points `counted` gives, however many
// lines the logger adds meanwhile; returns that count.
int Wait_For_Points(const Trend_Run& run, const std::string& name, const std::function<int()>& counted)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        const int points = counted();
        if (!Titled_Windows(run.Pid(), name + " (" + std::to_string(points) + " points)" + Title_End).empty())
            return points;
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("the title never counted the " + std::to_string(points) + " points of " + name +
                                     "; windows:" + Shown_Titles());
        std::this_thread::sleep_for(50ms);
    }
}

// Waits for a file to have that many lines at least.
void Wait_For_Lines(const fs::path& path, int lines)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!fs::exists(path) || Data_Lines_In(path) < lines) {
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("no " + std::to_string(lines) + " lines came in " + path.string());
        std::this_thread::sleep_for(20ms);
    }
}

// As logrotate rotates a logger's file: renamed, then the logger told with
// SIGHUP to open its path again. What the old file holds stays shown, and
// the new file's readings follow it.
TEST(Trend_Logged, A_Rotated_Log_Keeps_What_Was_Read_And_Goes_On_In_The_New_File)
{
    const std::string folder = Fresh_Folder("rotated");
    const fs::path night = fs::path(folder) / "night.csv";
    const fs::path rotated = fs::path(folder) / "night.csv.1";
    Logger_Run log(folder, {"--header", "-o", "night.csv"});
    Wait_For_Lines(night, 3);
    Trend_Run run({"night.csv"}, folder);
    log.Meter().Quiet();
    const int before = Wait_For_Points(run, "night.csv", [&] { return Data_Lines_In(night); });

    fs::rename(night, rotated);
    ::kill(log.Pid(), SIGHUP);
    Wait_For_Lines(night, 0);
    log.Meter().Command("resume");
    Wait_For_Lines(night, 3);
    log.Meter().Quiet();
    const int all = Wait_For_Points(run, "night.csv", [&] { return Data_Lines_In(rotated) + Data_Lines_In(night); });
    EXPECT_GE(Data_Lines_In(rotated), before);
    const Window_Id window = run.Wait_For_Title("night.csv (" + std::to_string(all) + " points)");
    const std::string said = Status_Messages(window);
    EXPECT_NE(said.find("night.csv: moved away and continued in a new file (rotated)"), std::string::npos) << said;
    EXPECT_EQ(said.find("skipped"), std::string::npos) << said;
}

// Readings a second apart across the start of summer time in Berlin: the
// clock goes from 01:59:59 to 03:00:00 on 29 March 2026.
TEST(Trend_Logged, The_Start_Of_Summer_Time_Is_Said)
{
    const std::string folder = Fresh_Folder("summer_time");
    std::string text;
    const std::int64_t start = Civil_Ms(Local_Time{2026, 3, 29, 1, 59, 52, 0});
    for (int second = 0; second < 16; ++second)
        text += Data_Text(start + second * 1000 + (second >= 8 ? 3'600'000 : 0), 1.0 + second * 0.01);
    Write_File(fs::path(folder) / "spring.txt", text);
    setenv("TZ", "Europe/Berlin", 1);
    Trend_Run run({"spring.txt"}, folder);
    unsetenv("TZ");
    const Window_Id window = run.Wait_For_Title("spring.txt (16 points)");
    Wait_For_Status(window,
                    "spring.txt: summer time begins at line 9: the clock moves forward 01:00:00.000 from "
                    "29-3-26 01:59:59 to 29-3-26 03:00:00, 1.000 s apart");
}

// The same 16 s of readings, 1 V before the clock moves forward and 3 V
// after: the plot shows the seconds that passed, not the hour skipped.
TEST(Trend_Logged, The_Start_Of_Summer_Time_Takes_No_Room_On_The_Time_Axis)
{
    const std::string folder = Fresh_Folder("summer_time_axis");
    std::string text;
    const std::int64_t start = Civil_Ms(Local_Time{2026, 3, 29, 1, 59, 52, 0});
    for (int second = 0; second < 16; ++second)
        text += Data_Text(start + second * 1000 + (second >= 8 ? 3'600'000 : 0), second < 8 ? 1.0 : 3.0);
    Write_File(fs::path(folder) / "spring.txt", text);
    setenv("TZ", "Europe/Berlin", 1);
    Trend_Run run({"spring.txt"}, folder);
    unsetenv("TZ");
    const Window_Id window = run.Wait_For_Title("spring.txt (16 points)");
    // Wide enough that what is said about the cursors has room beside the summer time.
    Run_Command({"xdotool", "windowsize", "--sync", std::to_string(window), std::to_string(Screen_Size().width - 10),
                 std::to_string(Scaled(700))});
    Pointer_Away();
    const Screen_Rect where = Settled_Geometry(window);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    std::optional<Area> area;
    Pixels pixels;
    while (!area && std::chrono::steady_clock::now() < deadline) {
        pixels = Grab(where);
        area = Find_Plot_Area(Of_Screen(pixels));
        if (!area)
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(area) << "no plot frame on the screen within 20 s";
    const Picture picture = Of_Screen(pixels);
    // Fitted: 01:59:52 at the left edge, 15 s later (03:00:07) at the right.
    const double width = area->right - area->left + 1;
    auto x_of = [&](double second) { return area->left + second * width / 15.0; };
    int last_trace = -1;
    int first_trace = -1;
    for (int x = area->left; x <= area->right; ++x)
        for (int y = area->top; y <= area->bottom; ++y)
            if (picture.pixel(x, y) == Trace_Rgb) {
                if (x <= x_of(7.5))
                    last_trace = x;
                else if (first_trace < 0)
                    first_trace = x;
            }
    // The last reading before the step (01:59:59) and the first after it (03:00:00).
    EXPECT_NEAR(last_trace, x_of(7), 2.5);
    EXPECT_NEAR(first_trace, x_of(8), 2.5);
    // The cursors at 01:59:55 and at 03:00:05, ten seconds of logging apart.
    Focus(window);
    const int row = where.top + (area->top + area->bottom) / 2;
    for (const auto& [second, key] : {std::pair{3.0, "a"}, std::pair{13.0, "b"}}) {
        Run_Command({"xdotool", "mousemove", "--sync", std::to_string(where.left + std::lround(x_of(second) + 0.5)),
                     std::to_string(row)});
        Press_Keys(key);
    }
    Pointer_Away();
    const std::string said = Status_Messages(window);
    EXPECT_EQ(said.find("steps back"), std::string::npos) << said;
    const std::string readout = Wait_For_Readout(window, "A\u2192B");
    // Within a pixel's time of ten seconds, and in seconds: an hour more would read "01:00:10.000".
    const std::string delta = "\u0394t ";
    const std::size_t at = readout.find(delta);
    ASSERT_NE(at, std::string::npos) << readout;
    std::istringstream passed(readout.substr(at + delta.size()));
    double seconds = 0;
    std::string unit;
    passed >> seconds >> unit;
    EXPECT_EQ(unit, "s") << readout;
    EXPECT_NEAR(seconds, 10.0, 2 * 15.0 / width) << readout;
}

TEST(Trend_Logged, Bad_Lines_Arriving_In_A_Followed_File_Are_Counted_As_They_Come)
{
    Step_Shown shown("bad_lines_followed");
    auto& [folder, run, window] = shown;
    Append(fs::path(folder) / "step.txt", "not a reading\nnor this\n");
    Wait_For_Status(window, "step.txt: 2 lines skipped, first at line 22");
    Append(fs::path(folder) / "step.txt", "nor this one\n");
    Wait_For_Status(window, "step.txt: 3 lines skipped, first at line 22");
}

TEST(Trend_Logged, The_End_Of_The_Standard_Input_Is_Said)
{
    const std::string folder = Fresh_Folder("input_ended");
    Trend_Run run({"-"}, folder);
    std::istringstream lines(Step_Text());
    for (std::string line; std::getline(lines, line);)
        run.Send_Line(line);
    const Window_Id window = run.Wait_For_Title("standard input (21 points)");
    run.Close_Input();
    Wait_For_Status(window, "standard input: input ended");
}

TEST(Trend_Logged, Dates_With_Leading_Zeros_And_Midnight_With_Its_Time_Are_Read)
{
    const std::string folder = Fresh_Folder("other_dates");
    Write_File(fs::path(folder) / "sheet.csv",
               "0.12346,-18.17,-5.16,-5.16,19753,3,04-01-26 23:59:59\n"
               "0.12346,-18.17,-5.16,-5.16,19753,3,05-01-26 00:00:00\n"
               "0.12346,-18.17,-5.16,-5.16,19753,3,05-01-26 09:05:08\n"
               "0.12346,-18.17,-5.16,-5.16,19753,3,5-01-26 09:05:09\n"
               "0.12346,-18.17,-5.16,-5.16,19753,3,05-1-26 09:05:10\n");
    Trend_Run run({"sheet.csv"}, folder);
    const Window_Id window = run.Wait_For_Title("sheet.csv (5 points)");
    const std::string said = Status_Messages(window);
    EXPECT_EQ(said.find("skipped"), std::string::npos) << said;
}

TEST(Trend_Logged, A_File_Named_Before_It_Exists_Is_Read_Once_It_Appears)
{
    const std::string folder = Fresh_Folder("file_later");
    Trend_Run run({"later.txt"}, folder);
    const Window_Id window = run.Wait_For_Title("later.txt (0 points)");
    Wait_For_Status(window, "later.txt: no such file yet");
    Write_File(fs::path(folder) / "later.txt", Step_Text());
    run.Wait_For_Title("later.txt (21 points)");
}

TEST(Trend_Statistics, Readings_All_Alike_Have_No_Spread)
{
    const std::string folder = Fresh_Folder("alike");
    std::string text;
    for (int second = 0; second <= 20; ++second)
        text += Data_Text(Ten_O_Clock + second * 1000, 0.12346);
    Write_File(fs::path(folder) / "alike.txt", text);
    Trend_Run run({"alike.txt"}, folder);
    const Window_Id window = run.Wait_For_Title("alike.txt (21 points)");
    const std::string row = Statistics_Row(window);
    EXPECT_NE(row.find("21 points"), std::string::npos) << row;
    EXPECT_NE(row.find("mean 123.460 mV  sd 0.00000 V"), std::string::npos) << row;
}

TEST(Trend_Display, Two_Files_Of_One_Name_Are_Shown_By_Their_Folders)
{
    const std::string folder = Fresh_Folder("same_names");
    fs::create_directories(fs::path(folder) / "monday");
    fs::create_directories(fs::path(folder) / "tuesday");
    Write_File(fs::path(folder) / "monday" / "day.csv", Step_Text());
    Write_File(fs::path(folder) / "tuesday" / "day.csv", Data_Text(Ten_O_Clock, 2.0));
    Write_File(fs::path(folder) / "step.txt", Step_Text());
    // Named relative to the folder and from the root alike.
    Trend_Run run({"monday/day.csv", (fs::path(folder) / "tuesday" / "day.csv").string(), "step.txt"}, folder);
    run.Wait_For_Title("monday/day.csv, tuesday/day.csv, step.txt (43 points)");
}

TEST(Trend_Display, The_Window_Opens_Within_A_Screen_Scaled_Twice)
{
    const std::string folder = Fresh_Folder("scaled_twice");
    Write_File(fs::path(folder) / "step.txt", Step_Text());
    setenv("QT_SCALE_FACTOR", "2", 1);
    Trend_Run run({"step.txt"}, folder);
    unsetenv("QT_SCALE_FACTOR");
    const Window_Id window = run.Wait_For_Title("step.txt (21 points)");
    const Screen_Rect screen = Screen_Size();
    const Screen_Rect frame = Settled_Geometry(window);
    EXPECT_LE(frame.width, screen.width) << "the window is wider than the screen";
    EXPECT_LE(frame.height, screen.height) << "the window is taller than the screen";
}

TEST(Trend_Export, The_Data_Export_Proposes_A_Name_It_Takes)
{
    const std::string folder = Fresh_Folder("free_name");
    Write_File(fs::path(folder) / "day.csv", Step_Text());
    Trend_Run run({"day.csv"}, folder);
    const Window_Id window = run.Wait_For_Title("day.csv (21 points)");
    Export_Under_Proposed_Name(run, window, "ctrl+shift+s", "Export Visible Span as CSV",
                               fs::path(folder) / "day-2.csv");
    EXPECT_EQ(File_Bytes(fs::path(folder) / "day.csv"), Step_Text());
}

// The first bytes of a file, to tell a PNG from an SVG.
std::string File_Start(const fs::path& path)
{
    return File_Bytes(path).substr(0, 64);
}

TEST(Trend_Export, The_Typed_Extension_Says_What_Is_Written)
{
    Step_Shown shown("typed_extension");
    auto& [folder, run, window] = shown;
    const fs::path svg = fs::path(folder) / "zoom.svg";
    Export_Through_Dialog(run, window, "ctrl+e", "Export Plot as PNG", svg);
    EXPECT_TRUE(QSvgRenderer(QString::fromStdString(svg.string())).isValid())
        << "zoom.svg typed in the PNG dialog holds: " << File_Start(svg);
    const fs::path png = fs::path(folder) / "pic.png";
    Export_Through_Dialog(run, window, "ctrl+shift+e", "Export Plot as SVG", png);
    EXPECT_EQ(File_Start(png).rfind("\x89PNG\r\n", 0), 0u)
        << "pic.png typed in the SVG dialog holds: " << File_Start(png);

    // A name of neither kind is refused, and nothing is written under it.
    Focus(window);
    Press_Keys("ctrl+e");
    const auto dialog = Wait_For_Title(run.Pid(), "Export Plot as PNG" + Title_End, 20s);
    ASSERT_TRUE(dialog);
    Focus(*dialog);
    Type_Text("plot.jpg");
    Press_Keys("Return");
    const auto refusal = Wait_For_Title(run.Pid(), "oscarel-trend" + Title_End, 20s);
    ASSERT_TRUE(refusal) << "no refusal of plot.jpg; windows:" << Shown_Titles();
    Focus(*refusal);
    Press_Keys("Return");
    EXPECT_FALSE(fs::exists(fs::path(folder) / "plot.jpg"));
}

}  // namespace
