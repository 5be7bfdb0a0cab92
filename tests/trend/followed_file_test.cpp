/*
 * Checks that a growing data file can be followed by polling: each Poll returns the lines finished
 * since the last one and says whether the file had to be read from its start again. Each test
 * works in a fresh directory, changes the file in one way between polls and tells the readings
 * apart by their counts. Later tests poll into a Series, which adds the clearing of old points,
 * the runs of rising time and the number of the first line that steps back. The last one sends
 * lines through the span export and reads them again.
 */
#include "trend/core/followed_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "output/core/data_line.h"
#include "tests/support/file_contents.h"
#include "tests/support/local_time_at.h"
#include "trend/core/series.h"
#include "trend/core/span_export.h"

namespace {

namespace fs = std::filesystem;

// A line for second s of 14-12-25 09:00, with the count telling it apart,
// as the window writes it for a reading of 0.12346 V.
std::string Line(int s, int count)
{
    // The program's own record builder makes the text, so these tests follow any change in what is
    // written. Second 75 becomes 09:01:15; s must stay below 3600 to give a valid minute. No line
    // end is added, since the tests choose their own.
    Readout_Inputs reading;
    reading.adc_value = 19753;
    reading.range_value = 3;
    return Build_Output_Record(Compute_Readouts(reading).captions, count, reading.range_value,
                               At(2025, 12, 14, 9, s / 60, s % 60));
}

void Append_To(const fs::path& path, const std::string& bytes)
{
    // Append mode keeps the bytes already there and the file itself, so to the follower this is
    // growth and not a new file. The stream closes on return, which puts the bytes in the file
    // before the next Poll.
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file << bytes;
    ASSERT_TRUE(file.good()) << "cannot append to " << path;
}

std::vector<std::int32_t> Counts(const Followed_File::Update& update)
{
    std::vector<std::int32_t> counts;
    for (const Data_Line& line : update.lines)
        counts.push_back(line.count);
    return counts;
}

using Counts_List = std::vector<std::int32_t>;

class Followed_File_Test : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a string it can
        // change. The data file itself is not made here, as some tests need it absent at first.
        std::string pattern = (fs::temp_directory_path() / "oscarel-trend-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        path_ = directory_ / "Results.txt";
    }
    void TearDown() override { fs::remove_all(directory_); }

    fs::path directory_;
    fs::path path_;
};

TEST_F(Followed_File_Test, ReadsWholeLinesAndKeepsAPartialLastLineBack)
{
    // Holds the three line ends, LF, CR LF and a lone CR, a line that is no reading, and the first
    // 20 characters of line five with no end. The cut line is held back and not counted as
    // skipped, so Skipped is 1 below.
    Write_File(path_,
               Line(1, 1) + "\n" + Line(2, 2) + "\r\n" + "garbage\n" + Line(3, 3) + "\r" + Line(4, 4) + "\n" +
                   Line(5, 5).substr(0, 20));
    Followed_File file(path_.string());
    Followed_File::Update update = file.Poll();
    EXPECT_FALSE(update.restarted);
    EXPECT_EQ(Counts(update), (Counts_List{1, 2, 3, 4}));
    EXPECT_EQ(file.Skipped(), 1u);
    EXPECT_EQ(file.First_Skipped_Line(), 3u);
    EXPECT_EQ(update.lines[1].time_ms - update.lines[0].time_ms, 1000);

    // The rest of the line arrives, its LF apart; then the LF and more.
    Append_To(path_, Line(5, 5).substr(20));
    // The text of line five is complete by now, but without its end it could still grow, so it is
    // not given out.
    EXPECT_TRUE(file.Poll().lines.empty());
    // The closing CR finishes line six at once; the reader does not wait to see whether an LF
    // follows.
    Append_To(path_, "\n" + Line(6, 6) + "\r");
    update = file.Poll();
    EXPECT_FALSE(update.restarted);
    EXPECT_EQ(Counts(update), (Counts_List{5, 6}));
    // The LF of a CR LF cut between two writes ends no empty line.
    Append_To(path_, "\n" + Line(7, 7) + "\n\n");
    EXPECT_EQ(Counts(file.Poll()), (Counts_List{7}));
    EXPECT_EQ(file.Skipped(), 2u);  // the empty line
    EXPECT_EQ(file.First_Skipped_Line(), 3u);
    EXPECT_TRUE(file.Poll().lines.empty());
}

TEST_F(Followed_File_Test, ReadsAFileAgainWhenItIsTruncatedRewrittenOrReplaced)
{
    Write_File(path_, Line(1, 1) + "\n" + Line(2, 2) + "\nbad\n");
    Followed_File file(path_.string());
    EXPECT_EQ(Counts(file.Poll()), (Counts_List{1, 2}));
    EXPECT_EQ(file.First_Skipped_Line(), 3u);

    // Truncated, then a new shorter start.
    ::truncate(path_.c_str(), 0);
    // No poll falls between the truncation and this append, so the follower sees just the outcome:
    // a file shorter than what it has already read.
    Append_To(path_, Line(9, 9) + "\n");
    Followed_File::Update update = file.Poll();
    EXPECT_TRUE(update.restarted);
    EXPECT_EQ(Counts(update), (Counts_List{9}));
    // Skipped lines belong to one reading of the file, so a restart sets the count and the first
    // line number back to 0.
    EXPECT_EQ(file.Skipped(), 0u);
    EXPECT_EQ(file.First_Skipped_Line(), 0u);

    // Rewritten in place to a longer text: the bytes already read changed.
    {
        // Opening for both input and output does not truncate. The file stays the same one and
        // ends up longer than before, so neither its identity nor its size gives the change away,
        // only its bytes. The inner block closes the stream before the poll.
        std::fstream in_place(path_, std::ios::binary | std::ios::in | std::ios::out);
        in_place << Line(8, 8) << "\n" << Line(10, 10) << "\n";
    }
    update = file.Poll();
    EXPECT_TRUE(update.restarted);
    EXPECT_EQ(Counts(update), (Counts_List{8, 10}));

    // Replaced: a new file renamed over the path.
    const fs::path fresh = directory_ / "fresh.txt";
    Write_File(fresh, "x\n" + Line(20, 20) + "\n");
    fs::rename(fresh, path_);
    update = file.Poll();
    EXPECT_TRUE(update.restarted);
    EXPECT_EQ(Counts(update), (Counts_List{20}));
    EXPECT_EQ(file.First_Skipped_Line(), 1u);

    // Appends to the replacement follow as before.
    Append_To(path_, Line(21, 21) + "\n");
    update = file.Poll();
    EXPECT_FALSE(update.restarted);
    EXPECT_EQ(Counts(update), (Counts_List{21}));
}

TEST_F(Followed_File_Test, WaitsWhileThePathIsGoneAndReadsTheNewFile)
{
    Write_File(path_, Line(1, 1) + "\n");
    Followed_File file(path_.string());
    EXPECT_EQ(Counts(file.Poll()), (Counts_List{1}));
    EXPECT_FALSE(file.Missing());
    fs::remove(path_);
    // A file that vanishes after it has been read is no error and no restart; the restart is
    // reported once a new file is there to read.
    const Followed_File::Update gone = file.Poll();
    EXPECT_FALSE(gone.restarted);
    EXPECT_TRUE(gone.lines.empty());
    EXPECT_TRUE(file.Missing());
    Write_File(path_, Line(2, 2) + "\n");
    const Followed_File::Update back = file.Poll();
    EXPECT_TRUE(back.restarted);
    EXPECT_EQ(Counts(back), (Counts_List{2}));
    EXPECT_FALSE(file.Missing());
}

TEST_F(Followed_File_Test, APipeIsReadAsItsLinesComeWithoutWaitingForMore)
{
    const fs::path pipe = directory_ / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opened for reading and writing here, so that neither end waits.
    const int writer = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // A failed ASSERT inside the lambda leaves the lambda alone, and the test goes on.
    auto send = [&](const std::string& text) {
        ASSERT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };
    Followed_File file(pipe.string());
    EXPECT_TRUE(file.Poll().lines.empty());
    // The ten characters of line three leave the pipe when they are read and cannot be fetched
    // again, so the follower has to keep them until the rest comes.
    send(Line(1, 1) + "\n" + Line(2, 2) + "\n" + Line(3, 3).substr(0, 10));
    EXPECT_EQ(Counts(file.Poll()), (Counts_List{1, 2}));
    EXPECT_TRUE(file.Poll().lines.empty());  // nothing new: no wait
    send(Line(3, 3).substr(10) + "\n");
    const Followed_File::Update more = file.Poll();
    EXPECT_FALSE(more.restarted);
    EXPECT_EQ(Counts(more), (Counts_List{3}));
    ::close(writer);
}

TEST_F(Followed_File_Test, AMissingFileIsAnErrorNamingIt)
{
    Followed_File file((directory_ / "none.txt").string());
    // Caught by hand, because the message must name the file. The follower is made outside the
    // try: it is the first Poll that throws, not the constructor.
    try {
        file.Poll();
        FAIL() << "no error for a missing file";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find((directory_ / "none.txt").string()), std::string::npos)
            << error.what();
    }
}

TEST_F(Followed_File_Test, AnEndlessLineIsSkippedOnceWithoutBeingKept)
{
    Followed_File file(path_.string());
    Write_File(path_, Line(1, 1) + "\n");
    EXPECT_EQ(Counts(file.Poll()), (Counts_List{1}));
    // Grows one line to 200,000 characters over twenty polls. None of them may return a line, and
    // the line counts as a single skipped one when its LF comes, not once per poll.
    for (int i = 0; i < 20; ++i) {
        Append_To(path_, std::string(10'000, 'x'));
        EXPECT_TRUE(file.Poll().lines.empty());
    }
    Append_To(path_, "\n" + Line(2, 2) + "\n");
    EXPECT_EQ(Counts(file.Poll()), (Counts_List{2}));
    EXPECT_EQ(file.Skipped(), 1u);
    EXPECT_EQ(file.First_Skipped_Line(), 2u);
}

TEST_F(Followed_File_Test, PollIntoASeriesClearsItWhenTheFileStartsAgain)
{
    std::string text;
    // 3000 seconds stay within the hour, so the times rise throughout, from 09:00:00 to 09:49:59.
    for (int s = 0; s < 3000; ++s)
        text += Line(s % 3600, s) + "\n";
    Write_File(path_, text);
    Followed_File file(path_.string());
    Series series;
    Followed_File::Appended appended = file.Poll_Into(series, Quantity::dBV);
    EXPECT_FALSE(appended.restarted);
    EXPECT_EQ(appended.lines, 3000u);
    EXPECT_EQ(series.Size(), 3000u);
    // -18.17 is the dBV of 0.12346 V, 20 times its base-10 logarithm, which shows that the asked
    // quantity was stored and not the volts.
    EXPECT_EQ(series.Value(0), -18.17);
    EXPECT_EQ(series.Count(2999), 2999);

    Append_To(path_, Line(3001, 7) + "\n");
    appended = file.Poll_Into(series, Quantity::dBV);
    EXPECT_EQ(appended.lines, 1u);
    EXPECT_EQ(series.Size(), 3001u);

    // A shorter text makes the follower start again; the 3001 old points must go before the new
    // one is added, or Size would be 3002.
    Write_File(path_, Line(5, 5) + "\n");
    appended = file.Poll_Into(series, Quantity::dBV);
    EXPECT_TRUE(appended.restarted);
    EXPECT_EQ(appended.lines, 1u);
    ASSERT_EQ(series.Size(), 1u);
    EXPECT_EQ(series.Count(0), 5);
}

TEST_F(Followed_File_Test, TheFirstLineWhereTheTimeStepsBackIsKnownUntilTheFileStartsAgain)
{
    // A line not understood counts as a line too: the number is the one an
    // editor shows.
    Write_File(path_, Line(10, 1) + "\n" + Line(20, 2) + "\nnot a reading\n" + Line(5, 3) + "\n" + Line(6, 4) + "\n");
    Followed_File file(path_.string());
    Series series;
    file.Poll_Into(series, Quantity::dBV);
    EXPECT_EQ(series.Runs(), 2u);
    EXPECT_EQ(file.First_Line_Back(), 4u);
    Append_To(path_, Line(1, 5) + "\n");
    file.Poll_Into(series, Quantity::dBV);
    EXPECT_EQ(series.Runs(), 3u);
    // A second step back adds a run but does not move the number, which stays at the first one.
    EXPECT_EQ(file.First_Line_Back(), 4u);
    Write_File(path_, Line(1, 1) + "\n");
    file.Poll_Into(series, Quantity::dBV);
    EXPECT_EQ(series.Runs(), 1u);
    // 0 stands for no step back, since lines are numbered from 1.
    EXPECT_EQ(file.First_Line_Back(), 0u);
}

TEST_F(Followed_File_Test, ABigFileReadAtOnceGivesWhatItGivesReadAsItGrew)
{
    // Over 4 MiB, the size from which a file is read ahead on a second
    // thread; the clock going back each hour, lines not understood, every
    // kind of line end, and a last line not yet ended.
    const char* const ends[] = {"\n", "\r\n", "\r"};
    std::string text;
    for (int i = 0; i < 100'000; ++i)
        text += (i % 997 == 500 ? std::string("not a reading") : Line(i % 3600, i)) + ends[i % 7 == 0 ? i % 3 : 0];
    text += Line(1, 1).substr(0, 20);
    // Guards the test's purpose: if the lines ever became shorter, the text could drop below the
    // read-ahead size and the big-file path would go untested without notice.
    ASSERT_GT(text.size(), std::size_t{5} << 20);
    Write_File(path_, text);
    Followed_File whole(path_.string());
    Series at_once;
    whole.Poll_Into(at_once, Quantity::dBm);

    // The same bytes come a few hundred kB at a time, each cut anywhere.
    const fs::path grown_path = directory_ / "grown.txt";
    Write_File(grown_path, "");
    Followed_File grown(grown_path.string());
    Series as_it_grew;
    // The step has no relation to the line length, so cuts may fall inside a number or between a
    // CR and its LF.
    for (std::size_t at = 0; at < text.size(); at += 300'007) {
        Append_To(grown_path, text.substr(at, 300'007));
        grown.Poll_Into(as_it_grew, Quantity::dBm);
    }

    // The sizes must agree before the loop indexes both series. ASSERT within the loop stops at
    // the first difference instead of printing up to 100,000 of them.
    ASSERT_EQ(at_once.Size(), as_it_grew.Size());
    for (std::size_t i = 0; i < at_once.Size(); ++i) {
        ASSERT_EQ(at_once.Time(i), as_it_grew.Time(i)) << i;
        ASSERT_EQ(at_once.Value(i), as_it_grew.Value(i)) << i;
        ASSERT_EQ(at_once.Count(i), as_it_grew.Count(i)) << i;
        ASSERT_EQ(at_once.Range(i), as_it_grew.Range(i)) << i;
        ASSERT_EQ(at_once.Volts_Decimals(i), as_it_grew.Volts_Decimals(i)) << i;
    }
    ASSERT_EQ(at_once.Runs(), as_it_grew.Runs());
    for (std::size_t k = 0; k < at_once.Runs(); ++k) {
        EXPECT_EQ(at_once.Run_At(k).begin, as_it_grew.Run_At(k).begin) << k;
        EXPECT_EQ(at_once.Run_At(k).end, as_it_grew.Run_At(k).end) << k;
    }
    EXPECT_EQ(whole.Skipped(), grown.Skipped());
    EXPECT_EQ(whole.Skipped(), 100u);
    EXPECT_EQ(whole.First_Skipped_Line(), grown.First_Skipped_Line());
    EXPECT_EQ(whole.First_Skipped_Line(), 501u);
    EXPECT_EQ(whole.First_Line_Back(), grown.First_Line_Back());
    EXPECT_EQ(whole.First_Line_Back(), 3601u);
    EXPECT_EQ(at_once.Size(), 100'000u - 100u);

    // The last line, once ended, comes to both.
    for (const fs::path& path : {path_, grown_path})
        Append_To(path, Line(1, 1).substr(20) + "\n");
    // Both followers still hold the 20 characters of the last line, and the appended rest must
    // complete exactly one line in each.
    EXPECT_EQ(whole.Poll_Into(at_once, Quantity::dBm).lines, 1u);
    EXPECT_EQ(grown.Poll_Into(as_it_grew, Quantity::dBm).lines, 1u);
}

TEST_F(Followed_File_Test, AnExportedSpanReadsBackToTheSamePoints)
{
    Write_File(path_,
               Line(1, 1) + "\r\n" + "bad\r\n" + Line(3, 3) + "\r\n" + Line(2, 2) + "\r\n" + Line(4, 4) + "\r\n" +
                   Line(5, 5) + "\r\n");
    Followed_File source(path_.string());
    const Followed_File::Update all = source.Poll();
    ASSERT_EQ(all.lines.size(), 5u);
    const fs::path exported = directory_ / "span.csv";
    // Seconds 2 to 4, in the file's order, with LF ends.
    const std::size_t written =
        Export_Span(path_.string(), all.lines[0].time_ms + 1000, all.lines[0].time_ms + 3000, exported.string());
    // lines[0] is second 1, so the span runs from second 2 to second 4 with both ends included.
    // The step back from 3 to 2 is kept as it stands, and the line that is no reading is left out.
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(File_Bytes(exported), Line(3, 3) + "\n" + Line(2, 2) + "\n" + Line(4, 4) + "\n");
    Followed_File again(exported.string());
    const Followed_File::Update back = again.Poll();
    // The three exported lines are the source's second to fourth readings, hence the offset of one
    // in the comparison below.
    ASSERT_EQ(back.lines.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Format_Data_Line(back.lines[i]), Format_Data_Line(all.lines[i + 1]));
    EXPECT_THROW(Export_Span(path_.string(), 0, 1, (directory_ / "no/such/dir.csv").string()), std::runtime_error);
    // Exporting onto the data file itself is refused and leaves it whole.
    const std::string before = File_Bytes(path_);
    // The extra "." makes the target differ from the source as text while naming the same file, so
    // comparing the two path strings would not be enough to refuse it.
    EXPECT_THROW(Export_Span(path_.string(), 0, all.lines[4].time_ms, (directory_ / "." / "Results.txt").string()),
                 std::runtime_error);
    EXPECT_EQ(File_Bytes(path_), before);
}

}  // namespace
