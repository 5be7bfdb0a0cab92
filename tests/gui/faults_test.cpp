// Faults and bad input: the application keeps working and loses nothing.
// Meter chunks of binary bytes, NUL bytes, hundreds of digits and a whole
// mebibyte; a transfer peer that floods its port; a data file on a file
// system that is full; settings files of random bytes or with a huge line.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/byte_text.h"
#include "app/core/escaped_text.h"
#include "app/display_text.h"
#include "app/main_form.h"
#include "app/windows.h"
#include "calibration/calibrate_form.h"
#include "output/save_data_form.h"
#include "tests/gui/gui_harness.h"
#include "tests/support/error_box_text.h"
#include "tests/support/file_contents.h"
#include "tests/support/text_lines.h"

using namespace std::string_literals;

namespace {

const QString Box_Tail = QString::fromStdString(Error_Box_Tail);

// Bytes as the windows show them: valid UTF-8 as its characters, every
// other byte as one Latin-1 character, NUL included (pinned down case by
// case in byte_text_test).
QString Bytes_Text(const std::string& bytes)
{
    return ::Bytes_Text(bytes, Invalid_Byte::As_Latin1);
}

// The generic error box for a conversion error on `field`, as a person reads
// it when the message is short enough to be shown whole.
QString Whole_Box_Text(const std::string& field, const char* kind)
{
    // Signs that show as nothing are written out, so the user sees them.
    return Invisible_Signs_Escaped(Bytes_Text("\"" + field + "\" is an invalid " + kind + ".") + Box_Tail);
}

// A message too long to show whole: the box begins as the message does,
// keeps the ending the user needs to answer it, and is far shorter.
void Expect_Shortened_Box(const QString& box, const std::string& field, const char* kind)
{
    const std::string message = "\"" + field + "\" is an invalid " + kind + ".";
    EXPECT_TRUE(box.startsWith(Bytes_Text(message.substr(0, 200)))) << box.left(300).toStdString();
    EXPECT_TRUE(box.endsWith(Box_Tail));
    EXPECT_LT(box.size(), 2 * static_cast<qsizetype>(Display_Limit));
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Memory this process holds, in KiB: its resident size. Under AddressSanitizer
// freed blocks wait in a quarantine, so the resident size grows with any
// churn; there the allocator's count of blocks still allocated is the measure.
long Memory_In_Use_KiB()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
#endif
}

// ---------------------------------------------------------------------------
// Bad meter data

struct Bad_Chunk {
    const char* name;
    std::string chunk;
    std::string failing_field;  // the text the conversion error quotes
    std::int32_t adc_after;     // the count converts before a bad range fails
};

// The meter sends good records of count 100 on range 4 first.
constexpr std::int32_t Good_Count = 100;

void PrintTo(const Bad_Chunk& bad, std::ostream* out)
{
    *out << bad.name;
}

std::vector<Bad_Chunk> Bad_Chunks()
{
    return {
        {"binary_bytes_in_the_count", "\x01\x7f\x80\xfe\xff,3\r\n", "\x01\x7f\x80\xfe\xff", Good_Count},
        {"a_binary_range_character", "4321,\xff\r\n", "\xff", 4321},
        {"NUL_bytes_inside_the_count",
         "12\0\0"
         "34,5\r\n"s,
         "12\0\0"
         "34"s,
         Good_Count},
        {"nothing_but_NUL_bytes", "\0\0\0\0"s, "", Good_Count},
        {"a_NUL_range", "77,\0\r\n"s, "\0"s, 77},
        {"a_count_of_250_digits", std::string(250, '9') + ",4\r\n", std::string(250, '9'), Good_Count},
        {"a_count_of_300_digits", std::string(300, '1') + ",4\r\n", std::string(300, '1'), Good_Count},
        {"a_count_of_900_digits", std::string(900, '7') + ",4\r\n", std::string(900, '7'), Good_Count},
        {"markup_in_the_count", "<b>12</b><hr>,4\r\n", "<b>12</b><hr>", Good_Count},
    };
}

// The text format of every message box and the time it is shown, taken as
// it is shown, before anyone answers it.
class Box_Format_Recorder : public QObject {
public:
    Box_Format_Recorder() { QCoreApplication::instance()->installEventFilter(this); }
    ~Box_Format_Recorder() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::vector<Qt::TextFormat> Formats;
    std::vector<std::chrono::steady_clock::time_point> Shown_At;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                Formats.push_back(box->textFormat());
                Shown_At.push_back(std::chrono::steady_clock::now());
            }
        return false;
    }
};

class Bad_Meter_Data : public ::testing::TestWithParam<Bad_Chunk> {
protected:
    void SetUp() override
    {
        Enter_Fresh_Directory();
        Start_Application();  // with no settings file: a message box
        boxes.Texts.clear();
        box_formats.Formats.clear();
    }

    Box_Watcher boxes;
    Box_Format_Recorder box_formats;
};

TEST_P(Bad_Meter_Data, Stops_The_Loop_With_The_Message_For_The_Field_And_Keeps_The_Chunk_Whole)
{
    const Bad_Chunk& bad = GetParam();
    Meter_Stand_In meter("meter", {"--rate", "20", "--fixed", "--count", std::to_string(Good_Count), "--range", "4"});
    Main_Form->Serial_Port_Edit->setText(QString::fromStdString(meter.Path()));
    bool lamp_before = false;
    Scenario scenario;
    scenario
        .Wait_Until("a good record", [] { return Main_Form->ADC_Value == Good_Count; })
        // A chunk holding a record and then the bad bytes would be taken as
        // the record alone: let the meter fall silent first.
        .Until_Quiet(meter)
        .Then([&] {
            lamp_before = Is_Lit(Main_Form->Data_Received_Label);
            meter.Command("raw " + Escape_Text(bad.chunk));
        });
    scenario.Run_By_Clicking(Main_Form->Connect_Button, &meter);
    ASSERT_TRUE(scenario.Completed());

    ASSERT_EQ(boxes.Texts.size(), 1);
    const std::string message = "\"" + bad.failing_field + "\" is an invalid integer.";
    if (message.size() <= Display_Limit)
        EXPECT_EQ(boxes.Texts[0], Whole_Box_Text(bad.failing_field, "integer"));
    else
        Expect_Shortened_Box(boxes.Texts[0], bad.failing_field, "integer");

    // The stored chunk is exactly what came, however it is shown.
    EXPECT_EQ(Main_Form->Rx_Data, bad.chunk);
    const QString label = Main_Form->Raw_Rx_Data_Label->text();
    if (bad.chunk.size() <= Display_Limit) {
        EXPECT_EQ(label, "ADC,RANGE: " + Bytes_Text(bad.chunk));
    } else {
        EXPECT_TRUE(label.startsWith("ADC,RANGE: " + Bytes_Text(bad.chunk.substr(0, 200))));
        EXPECT_LT(label.size(), 2 * static_cast<qsizetype>(Display_Limit));
    }
    // What comes from outside is shown as the bytes it is, never as markup:
    // the raw record draws characters only, and the boxes take plain text.
    ASSERT_FALSE(box_formats.Formats.empty());
    for (const Qt::TextFormat format : box_formats.Formats)
        EXPECT_EQ(format, Qt::PlainText);

    EXPECT_EQ(Main_Form->ADC_Value, bad.adc_after);
    EXPECT_EQ(Main_Form->Range_Value, 4);
    EXPECT_EQ(Is_Lit(Main_Form->Data_Received_Label), lamp_before);
    EXPECT_FALSE(Main_Form->Connect_Button->isEnabled());

    // Stopped, and the windows still answer.
    QTest::mouseClick(Main_Form->Zero_Button, Qt::LeftButton);
    QTest::mouseClick(Main_Form->Calibrate_Button, Qt::LeftButton);
    EXPECT_TRUE(Process_Until([] { return Calibrate_Form->isVisible(); }));
}

INSTANTIATE_TEST_SUITE_P(Chunks, Bad_Meter_Data, ::testing::ValuesIn(Bad_Chunks()),
                         [](const ::testing::TestParamInfo<Bad_Chunk>& info) { return std::string(info.param.name); });

// A mebibyte in one read. A pseudo-terminal holds only some kilobytes unread,
// so through the simulator such a chunk would come in pieces as the timing
// falls; a pipe given a mebibyte of room hands it over in one read, as a
// device that had buffered that much would.
class Fifo_Meter {
public:
    explicit Fifo_Meter(const std::string& directory) : path_(directory + "/meter")
    {
        if (mkfifo(path_.c_str(), 0600) != 0)
            throw std::runtime_error("mkfifo");
        // Read and write: opening never waits for the other end.
        fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0 || fcntl(fd_, F_SETPIPE_SZ, 1 << 20) < (1 << 20))
            throw std::runtime_error("cannot give the pipe a mebibyte");
    }
    ~Fifo_Meter() { ::close(fd_); }
    const std::string& Path() const { return path_; }
    // All at once: the steps run on the thread that reads the other end.
    bool Send(const std::string& bytes) { return ::write(fd_, bytes.data(), bytes.size()) == ssize_t(bytes.size()); }

private:
    std::string path_;
    int fd_ = -1;
};

class Faults : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory = Enter_Fresh_Directory();
        Start_Application();
        boxes.Texts.clear();
    }

    std::string directory;
    Box_Watcher boxes;
};

TEST_F(Faults, A_Mebibyte_Chunk_Stops_The_Loop_At_Once_And_Is_Stored_Whole)
{
    Fifo_Meter meter(directory);
    Main_Form->Serial_Port_Edit->setText(QString::fromStdString(meter.Path()));
    const std::string count_text(std::size_t{1} << 20, '9');
    const std::string chunk = count_text.substr(2) + ",4";
    ASSERT_EQ(chunk.size(), std::size_t{1} << 20);
    Scenario scenario;
    // After the open, what comes before the first line end is no record.
    scenario.Then([&] { ASSERT_TRUE(meter.Send("\n100,4\r\n")); })
        .Wait_Until("a good record", [] { return Main_Form->ADC_Value == 100; })
        .Then([&] { ASSERT_TRUE(meter.Send(chunk)); });
    // Returns once the error box has been answered and the loop has ended.
    scenario.Run_By_Clicking(Main_Form->Connect_Button, nullptr);
    ASSERT_TRUE(scenario.Completed());

    ASSERT_EQ(boxes.Texts.size(), 1);
    Expect_Shortened_Box(boxes.Texts[0], chunk.substr(0, chunk.size() - 2), "integer");
    EXPECT_EQ(Main_Form->Rx_Data, chunk);
    EXPECT_TRUE(Main_Form->Raw_Rx_Data_Label->text().startsWith("ADC,RANGE: 9999"));
    // Laying out a mebibyte of text would hold the windows for seconds:
    // the label and the box show it shortened.
    EXPECT_LT(Main_Form->Raw_Rx_Data_Label->text().size(), 2 * static_cast<qsizetype>(Display_Limit));
    EXPECT_EQ(Main_Form->ADC_Value, 100);
}

TEST_F(Faults, A_Peer_Flooding_The_Transfer_Port_Grows_Nothing_And_A_Lone_T_Is_Answered_After)
{
    Meter_Stand_In meter("meter", {"--rate", "50", "--fixed", "--count", "19753", "--range", "3"});
    Peer_Stand_In peer("transfer");
    Main_Form->Serial_Port_Edit->setText(QString::fromStdString(meter.Path()));
    Save_Data_Form->Data_Transfer_Serial_Port_Edit->setText(QString::fromStdString(peer.Path()));
    Save_Data_Form->Send_Data_CheckBox->setChecked(true);
    Save_Data_Form->Accept_Button->click();
    ASSERT_TRUE(Save_Data_Form->Data_Transfer_Serial.Active());

    // Twice the growth allowed, so a program that kept what it read could
    // not pass. (The application reads a line a turn: a few MiB take seconds.)
    constexpr std::size_t Flood_Bytes = 4u << 20;
    constexpr long Growth_Allowed_KiB = Flood_Bytes / 2 / 1024;
    long in_use_before = 0;
    std::size_t flooded = 0;
    Scenario scenario;
    scenario.Wait_Until("a reading", [] { return Main_Form->ADC_Value == 19753; })
        .Then([&] { in_use_before = Memory_In_Use_KiB(); })
        // The peer drops what the port cannot take, so it is told again and
        // again, counting the bytes the port took, until the port has taken
        // the whole flood.
        .Wait_Until("the transfer port to take " + std::to_string(Flood_Bytes) + " bytes of flood",
                    [&] {
                        flooded += peer.Flood(65536);
                        return flooded >= Flood_Bytes;
                    })
        .Wait_Until("the application to read the last of the flood", [&] { return peer.Everything_Sent_Was_Read(); })
        .Then([&] {
            EXPECT_EQ(peer.Received(), "");  // junk is never answered
            const long in_use_after = Memory_In_Use_KiB();
            EXPECT_LT(in_use_after - in_use_before, Growth_Allowed_KiB)
                << "memory in use went from " << in_use_before << " KiB to " << in_use_after << " KiB over a flood of "
                << flooded << " bytes";
            peer.Send("T");
        })
        .Wait_Until("the answer", [&] { return peer.Received().find("\r\n") != std::string::npos; })
        .Pause("a second answer, if one were to come", 500)
        .Then([&] {
            const std::string answer = peer.Received();
            ASSERT_GE(answer.size(), 2u);
            EXPECT_EQ(answer.find("\r\n"), answer.size() - 2) << Escape_Text(answer);  // one line
            EXPECT_TRUE(Is_Record_Of_19753_3(answer.substr(0, answer.size() - 2))) << Escape_Text(answer);
        })
        .Stop_Loop(meter);
    scenario.Run_By_Clicking(Main_Form->Connect_Button, &meter, 60000);
    EXPECT_TRUE(scenario.Completed());
    EXPECT_GE(flooded, Flood_Bytes);
    EXPECT_EQ(boxes.Texts.size(), 1);  // the stop
}

// Sets this process's file-size limit, the way a full file system refuses
// bytes: a write past it fails with EFBIG, one across it is cut short. The
// signal that would end the process is ignored, as it must be for the
// failure to reach the writer. The old limit comes back at the end.
class File_Size_Limit {
public:
    File_Size_Limit()
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~File_Size_Limit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    void Set(rlim_t bytes)
    {
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    void Lift() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

TEST_F(Faults, A_Full_File_System_Is_Reported_Once_Per_Interval_And_The_File_Keeps_Whole_Lines)
{
    Meter_Stand_In meter("meter", {"--rate", "20", "--fixed", "--count", "19753", "--range", "3"});
    Peer_Stand_In peer("transfer");
    File_Size_Limit file_size;
    Main_Form->Serial_Port_Edit->setText(QString::fromStdString(meter.Path()));
    Save_Data_Form->Data_Transfer_Serial_Port_Edit->setText(QString::fromStdString(peer.Path()));
    for (QCheckBox* box : {Save_Data_Form->Save_Data_CheckBox, Save_Data_Form->Send_Data_CheckBox,
                           Save_Data_Form->Send_Data_to_Clipboard_CheckBox})
        box->setChecked(true);
    Save_Data_Form->Saving_Time_SpinEdit->setValue(1);
    Save_Data_Form->Accept_Button->click();

    std::string file_before;
    Box_Format_Recorder shown;
    constexpr std::size_t Messages_Awaited = 3;
    QString clipboard_early;
    const auto clipboard = [] { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); };
    Scenario scenario;
    scenario.Wait_Until("the first line", [] { return File_Bytes("Results.txt").size() > 0; })
        .Then([&] {
            file_before = File_Bytes("Results.txt");
            // Room for part of a line: the next save gets some bytes in and
            // then finds the file system full.
            file_size.Set(file_before.size() + 20);
        })
        .Wait_Until("the first message of the full file system", [&] { return !boxes.Texts.isEmpty(); })
        .Then([&] { clipboard_early = clipboard(); })
        .Wait_Until(std::to_string(Messages_Awaited) + " messages of the full file system",
                    [&] { return static_cast<std::size_t>(boxes.Texts.size()) >= Messages_Awaited; })
        .Then([&] {
            // The transfer port and the clipboard went on meanwhile.
            peer.Send("T");
            EXPECT_TRUE(clipboard().endsWith("\r\n"));
            EXPECT_TRUE(Is_Record_Of_19753_3(clipboard().chopped(2).toStdString())) << clipboard().toStdString();
            EXPECT_NE(clipboard(), clipboard_early);  // its time has moved on
        })
        .Wait_Until("the peer's answer", [&] { return peer.Received().find("\r\n") != std::string::npos; })
        .Then([&] {
            const std::string file = File_Bytes("Results.txt");
            EXPECT_EQ(file, file_before);  // not a byte of the cut-off lines
            file_size.Lift();
        })
        .Wait_Until("saving to resume", [&] { return File_Bytes("Results.txt").size() > file_before.size(); })
        .Stop_Loop(meter);
    scenario.Run_By_Clicking(Main_Form->Connect_Button, &meter, 30000);
    EXPECT_TRUE(scenario.Completed());

    for (const QString& text : boxes.Texts.mid(0, boxes.Texts.size() - 1))
        EXPECT_EQ(text, "Error! Cannot save data to file. Check disk access...");
    // A save is attempted, and fails, about once a second: never twice
    // within one interval, judged between the boxes' appearances (the last
    // box is the stop's).
    ASSERT_GE(shown.Shown_At.size(), Messages_Awaited + 1);
    for (std::size_t i = 1; i + 1 < shown.Shown_At.size(); ++i)
        EXPECT_GE(shown.Shown_At[i] - shown.Shown_At[i - 1], std::chrono::milliseconds(950))
            << "messages " << i - 1 << " and " << i;

    const std::string file = File_Bytes("Results.txt");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.back(), '\n');
    const std::vector<std::string> lines = Finished_Lines_Of(file);
    EXPECT_GE(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_TRUE(Is_Record_Of_19753_3(line)) << line;
}

// ---------------------------------------------------------------------------
// Damaged settings files

class Damaged_Settings : public ::testing::Test {
protected:
    void SetUp() override { Enter_Fresh_Directory(); }
    // Working directories stay for a look after a failure; ten megabytes a
    // run need not, and are made again from the test alone.
    void TearDown() override { std::remove("saved_settings.cfg"); }
    Box_Watcher boxes;
};

TEST_F(Damaged_Settings, A_File_Of_Random_Bytes_Fails_On_Its_First_Line_As_An_Invalid_Float)
{
    // Seeds whose first line holds a NUL byte: one line under the 255
    // characters a number may have, one over them.
    for (const unsigned seed : {3u, 2u}) {
        SCOPED_TRACE(seed);
        std::mt19937 bytes(seed);
        std::string contents(64 * 1024, '\0');
        for (char& c : contents)
            c = static_cast<char>(bytes() & 0xff);
        // Lines end at CR or LF; the first line is what the load quotes.
        const std::string first_line = contents.substr(0, contents.find_first_of("\r\n"));
        ASSERT_NE(first_line.find('\0'), std::string::npos);
        Write_File("saved_settings.cfg", contents);

        boxes.Texts.clear();
        Start_Application();
        ASSERT_EQ(boxes.Texts.size(), 1);
        EXPECT_EQ(boxes.Texts[0], Whole_Box_Text(first_line, "float"));
        EXPECT_EQ(Main_Form->Cal_M, 0.0);
        EXPECT_FALSE(Main_Form->Calibrated);
        EXPECT_FALSE(Is_Lit(Main_Form->Calibrated_Label));
        EXPECT_EQ(Main_Form->Serial_Port_Edit->text(), "Enter serial port here");
        EXPECT_TRUE(Main_Form->isVisible());
    }
}

TEST_F(Damaged_Settings, A_Ten_Megabyte_Number_Line_Fails_Shown_Shortened)
{
    const std::string huge(10'000'000, '1');
    Write_File("saved_settings.cfg", "0.5\n" + huge + "\n2\n/dev/ttyS0\n\n78\n67\n");
    Start_Application();
    ASSERT_EQ(boxes.Texts.size(), 1);
    // Shortened, the box is laid out at once instead of holding start-up.
    Expect_Shortened_Box(boxes.Texts[0], huge, "float");
    EXPECT_EQ(Main_Form->Cal_M, 0.5);  // the line before it applied
    EXPECT_EQ(Main_Form->Cal_B, 0.0);
    EXPECT_FALSE(Main_Form->Calibrated);
    EXPECT_EQ(Main_Form->Serial_Port_Edit->text(), "Enter serial port here");
}

TEST_F(Damaged_Settings, A_Ten_Megabyte_Port_Line_Loads_Without_Error)
{
    const std::string huge_path = "/dev/" + std::string(10'000'000, 'p');
    Write_File("saved_settings.cfg", "0.5\n0\n2\n" + huge_path + "\n/dev/ttyS1\n200\n150\n");
    Start_Application();
    EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(" | ").left(300).toStdString();
    // An edit box holds what it can of the path; the lines after it apply.
    EXPECT_TRUE(Main_Form->Serial_Port_Edit->text().startsWith("/dev/pppp"));
    EXPECT_TRUE(QString::fromStdString(huge_path).startsWith(Main_Form->Serial_Port_Edit->text()));
    EXPECT_EQ(Save_Data_Form->Data_Transfer_Serial_Port_Edit->text(), "/dev/ttyS1");
    // The window system reports the move a moment later.
    Process_Until([] { return Main_Form->pos() == QPoint(150, 200); });
    EXPECT_EQ(Main_Form->pos(), QPoint(150, 200));
    EXPECT_TRUE(Main_Form->Calibrated);
}

}  // namespace
