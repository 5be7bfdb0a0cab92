/*
 * Checks when a record is due to be saved and what a save leaves in the data file. Save_Due
 * compares the clock with the time of the last save attempt; Save appends the record and a
 * newline, then runs a callback, and returns false without running it when the line cannot be
 * written. The tests move a fake clock by hand, so no interval is really waited for. Failures are
 * provoked with real system objects: a missing directory, a full device, a file-size limit and
 * FIFOs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "output/core/date_time.h"
#include "output/core/file_sink.h"
#include "tests/support/file_contents.h"
#include "tests/support/file_mode.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

// A clock the test sets by hand, in milliseconds from 14 December 2025 00:00.
class Fake_Clock final : public Wall_Clock {
public:
    // Splits the milliseconds into date and time fields and counts the call. 32400000 gives day
    // 14, hour 9. Days are not carried into the next month, so the clock must stay within
    // December.
    Local_Time Now() const override
    {
        ++reads;
        std::int64_t ms = milliseconds;
        Local_Time t;
        t.year = 2025;
        t.month = 12;
        t.day = 14 + static_cast<int>(ms / 86400000);
        ms %= 86400000;
        t.hour = static_cast<int>(ms / 3600000);
        t.minute = static_cast<int>(ms / 60000 % 60);
        t.second = static_cast<int>(ms / 1000 % 60);
        t.millisecond = static_cast<int>(ms % 1000);
        return t;
    }

    std::int64_t milliseconds = 9 * 3600000;  // 09:00:00.000
    mutable int reads = 0;
};

// The iterator's own descriptor is counted too, so only a comparison of two calls means anything.
int Open_Descriptor_Count()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// Gives each test an empty directory and a clock at 09:00. The sinks read this same clock object,
// so a test can move time after it has built its sink.
class File_Sink_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory_ = Make_Fresh_Directory("file_sink_test");
        data_file_ = directory_ / "Results.txt";
    }
    void TearDown() override { fs::remove_all(directory_); }

    // Runs passes every step_ms up to end_ms, saving when due as the loop
    // does, and returns the clock times of the saves.
    std::vector<std::int64_t> Run_Passes(File_Sink& sink, int interval_s, std::int64_t step_ms, std::int64_t end_ms)
    {
        std::vector<std::int64_t> saved_at;
        // Saves are reported relative to this start, so a save on the first pass is 0, not
        // 32400000.
        const std::int64_t start = clock_.milliseconds;
        for (std::int64_t t = 0; t <= end_ms; t += step_ms) {
            clock_.milliseconds = start + t;
            if (sink.Save_Due(interval_s)) {
                // An ASSERT would not compile here, since it returns without a value; a failed
                // save is therefore still listed.
                EXPECT_TRUE(sink.Save(data_file_, "record at " + std::to_string(t), [] {}));
                saved_at.push_back(t);
            }
        }
        return saved_at;
    }

    Fake_Clock clock_;
    fs::path directory_;
    fs::path data_file_;
};

TEST(Elapsed_Milliseconds, Is_The_Truncated_Absolute_Difference)
{
    // Times are in days: a quarter of a day is 6 * 3600000 = 21600000 ms.
    EXPECT_EQ(Elapsed_Milliseconds(0.5, 0.25), 21600000);
    EXPECT_EQ(Elapsed_Milliseconds(0.25, 0.5), 21600000);
    EXPECT_EQ(Elapsed_Milliseconds(46005.5, 46005.5), 0);
    // 1.5 ms as a binary fraction of a day lies a little off 1.5; it must not
    // reach 2, and 2.9 ms must not round up to 3.
    EXPECT_EQ(Elapsed_Milliseconds(1.5 / 86400000.0, 0), 1);
    EXPECT_EQ(Elapsed_Milliseconds(0, 2.9 / 86400000.0), 2);
    // The origin of a new connection against a present-day time: decades.
    EXPECT_EQ(Elapsed_Milliseconds(46005.0, 0.0), INT64_C(46005) * 86400000);
}

TEST(Elapsed_Milliseconds, Counts_Whole_Clock_Steps_Between_Clock_Readings)
{
    // Differences of millisecond-granular clock readings across a day, the
    // case that matters to the interval: a one-second step may lose its last
    // millisecond to the day fraction's rounding, never more, and never
    // gains one; backwards it counts the same.
    Fake_Clock clock;
    // The step is no multiple of a second, so the starts fall on changing milliseconds: 0, 919,
    // 838 and so on.
    for (std::int64_t start = 0; start < 86400000; start += 7919) {
        clock.milliseconds = start;
        const Date_Time last = To_Date_Time(clock.Now());
        clock.milliseconds = start + 1000;
        const Date_Time now = To_Date_Time(clock.Now());
        const std::int64_t elapsed = Elapsed_Milliseconds(now, last);
        ASSERT_TRUE(elapsed == 1000 || elapsed == 999) << start;
        ASSERT_EQ(Elapsed_Milliseconds(last, now), elapsed) << start;
    }
}

TEST_F(File_Sink_Test, First_Pass_Saves_At_Once_Whatever_The_Interval)
{
    File_Sink sink(clock_);
    EXPECT_EQ(sink.Last_Save_Time(), 0.0);
    // The last save time of 0.0 lies decades back, so even a whole day's interval has passed.
    // Reset returns to this state.
    EXPECT_TRUE(sink.Save_Due(86400));
    ASSERT_TRUE(sink.Save(data_file_, "first", [] {}));
    EXPECT_FALSE(sink.Save_Due(1));
    sink.Reset();
    EXPECT_EQ(sink.Last_Save_Time(), 0.0);
    EXPECT_TRUE(sink.Save_Due(86400));
}

TEST_F(File_Sink_Test, One_Second_Interval_With_Passes_Every_300_ms)
{
    File_Sink sink(clock_);
    // The passes at 300, 600 and 900 are too early, so 1200 saves. The next second counts from
    // that save, not from a fixed grid: 2100 is only 900 ms later, and 2400 is the first pass that
    // is due.
    EXPECT_EQ(Run_Passes(sink, 1, 300, 3000), (std::vector<std::int64_t>{0, 1200, 2400}));
    EXPECT_EQ(File_Bytes(data_file_), "record at 0\nrecord at 1200\nrecord at 2400\n");
}

TEST_F(File_Sink_Test, Longer_Interval_Waits_For_The_First_Pass_At_Or_After_It)
{
    File_Sink sink(clock_);
    // Four passes make 5200, the first multiple of 1300 to reach 5000; each later save again comes
    // four passes on.
    EXPECT_EQ(Run_Passes(sink, 5, 1300, 20000), (std::vector<std::int64_t>{0, 5200, 10400, 15600}));
}

TEST_F(File_Sink_Test, Records_The_Clock_Read_At_The_Save_Not_At_The_Test)
{
    File_Sink sink(clock_);
    ASSERT_TRUE(sink.Save_Due(1));
    clock_.milliseconds += 40;
    // Taken after Save_Due, so that only the reads made by Save itself are counted.
    const int reads_before = clock_.reads;
    ASSERT_TRUE(sink.Save(data_file_, "x", [] {}));
    EXPECT_EQ(clock_.reads, reads_before + 1);
    EXPECT_EQ(sink.Last_Save_Time(), To_Date_Time(clock_.Now()));
}

TEST_F(File_Sink_Test, A_Clock_Set_Back_By_More_Than_The_Interval_Saves)
{
    File_Sink sink(clock_);
    ASSERT_TRUE(sink.Save(data_file_, "before", [] {}));
    clock_.milliseconds -= 500;  // a small correction: still within the interval
    EXPECT_FALSE(sink.Save_Due(1));
    // The clock is now 7200500 ms behind the last save. The distance counts whatever its
    // direction, so 1 s and 7000 s have passed but 86400 s have not.
    clock_.milliseconds -= 2 * 3600000;
    EXPECT_TRUE(sink.Save_Due(1));
    EXPECT_TRUE(sink.Save_Due(7000));
    EXPECT_FALSE(sink.Save_Due(86400));
}

TEST_F(File_Sink_Test, Creates_A_Missing_File)
{
    File_Sink sink(clock_);
    ASSERT_FALSE(fs::exists(data_file_));
    ASSERT_TRUE(sink.Save(data_file_, "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07", [] {}));
    EXPECT_EQ(File_Bytes(data_file_), "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07\n");
}

TEST_F(File_Sink_Test, Appends_After_The_Last_Byte_Of_An_Existing_File)
{
    File_Sink sink(clock_);
    Write_File(data_file_, "old line\npartial");
    ASSERT_TRUE(sink.Save(data_file_, "new", [] {}));
    // An unfinished last line gets no newline before the record; the record simply continues it.
    EXPECT_EQ(File_Bytes(data_file_), "old line\npartialnew\n");
    clock_.milliseconds += 1000;
    ASSERT_TRUE(sink.Save(data_file_, "next", [] {}));
    EXPECT_EQ(File_Bytes(data_file_), "old line\npartialnew\nnext\n");
}

TEST_F(File_Sink_Test, Created_File_Gets_Read_And_Write_For_Everyone_Less_The_Umask)
{
    Expect_Mode_Under_Each_Umask({{022, 0644}, {0, 0666}, {077, 0600}, {027, 0640}}, [&](mode_t mask) {
        // Each mask needs a file of its own, because a file that already exists keeps its mode.
        // Under 027, for example, 0666 becomes 0640.
        const fs::path path = directory_ / ("mask" + std::to_string(mask));
        File_Sink sink(clock_);
        EXPECT_TRUE(sink.Save(path, "x", [] {}));
        return path.string();
    });
}

TEST_F(File_Sink_Test, Existing_File_Keeps_Its_Mode)
{
    Write_File(data_file_, "");
    fs::permissions(data_file_, fs::perms::owner_read | fs::perms::owner_write);
    File_Sink sink(clock_);
    ASSERT_TRUE(sink.Save(data_file_, "x", [] {}));
    EXPECT_EQ(fs::status(data_file_).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(File_Sink_Test, Missing_Directory_Fails_And_Is_Retried_Only_After_The_Interval)
{
    File_Sink sink(clock_);
    const fs::path path = directory_ / "no such directory" / "Results.txt";
    bool called = false;
    ASSERT_TRUE(sink.Save_Due(2));
    EXPECT_FALSE(sink.Save(path, "x", [&] { called = true; }));
    EXPECT_FALSE(called);
    // A failed save sets the time as well; otherwise every pass would try the bad path again.
    EXPECT_EQ(sink.Last_Save_Time(), To_Date_Time(clock_.Now()));
    clock_.milliseconds += 300;
    EXPECT_FALSE(sink.Save_Due(2));
    // 300 + 1699 = 1999 ms is still short of 2 s; the next step makes it 2100.
    clock_.milliseconds += 1699;
    EXPECT_FALSE(sink.Save_Due(2));
    clock_.milliseconds += 101;
    EXPECT_TRUE(sink.Save_Due(2));
    EXPECT_FALSE(sink.Save(path, "x", [] {}));
    EXPECT_FALSE(fs::exists(path.parent_path()));
}

TEST_F(File_Sink_Test, A_Directory_At_The_Path_Fails)
{
    File_Sink sink(clock_);
    bool called = false;
    // The path exists but cannot be opened for writing, unlike the missing directory above.
    EXPECT_FALSE(sink.Save(directory_, "x", [&] { called = true; }));
    EXPECT_FALSE(called);
}

TEST_F(File_Sink_Test, Line_Is_Whole_In_The_File_While_Open)
{
    File_Sink sink(clock_);
    Write_File(data_file_, "earlier\n");
    const std::string record = "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07";
    std::string seen;
    int calls = 0;
    // The callback reads the file through a separate open, so the whole line must have left any
    // buffer of the sink before the callback runs.
    ASSERT_TRUE(sink.Save(data_file_, record, [&] {
        ++calls;
        seen = File_Bytes(data_file_);
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, "earlier\n" + record + "\n");
    EXPECT_EQ(File_Bytes(data_file_), seen);
}

TEST_F(File_Sink_Test, A_Long_Record_Is_Written_Whole)
{
    File_Sink sink(clock_);
    // A single write call may take fewer bytes than it is given, so 3 MiB also covers a line that
    // needs several.
    const std::string record(3 * 1024 * 1024, '7');
    ASSERT_TRUE(sink.Save(data_file_, record, [] {}));
    EXPECT_EQ(File_Bytes(data_file_), record + "\n");
}

TEST_F(File_Sink_Test, A_Write_That_Fails_Skips_The_Lamp)
{
    File_Sink sink(clock_);
    bool called = false;
    const int descriptors = Open_Descriptor_Count();
    // /dev/full opens normally and then fails each write with "no space left", so this reaches the
    // failure after the open, where the descriptor still has to be closed.
    EXPECT_FALSE(sink.Save("/dev/full", "x", [&] { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(Open_Descriptor_Count(), descriptors);
}

TEST_F(File_Sink_Test, A_Write_Cut_Short_Leaves_Only_Whole_Lines)
{
    // A file-size limit stops the write part-way through the line exactly as
    // a full disk would, without needing one.
    const std::string before = "0.1,-1.00,-1.00,-1.00,1,1,14-12-25 09:00:00\n";
    Write_File(data_file_, before);
    File_Sink sink(clock_);
    bool called = false;

    // Going over the limit raises SIGXFSZ, which by default ends the process; ignored, it lets the
    // write return an error instead.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Leaves room for just 10 bytes of the new line.
    small.rlim_cur = before.size() + 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved_ok = sink.Save(data_file_, "0.2,-2.00,-2.00,-2.00,2,2,14-12-25 09:00:01", [&] { called = true; });
    // The limit holds for the whole process, so it is lifted before anything is checked. An ASSERT
    // between setting and lifting it could return early and leave it in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);

    EXPECT_FALSE(saved_ok);
    EXPECT_FALSE(called);
    // The bytes that did fit have been taken off again, so the next record starts on a line of its
    // own.
    EXPECT_EQ(File_Bytes(data_file_), before);

    clock_.milliseconds += 1000;
    ASSERT_TRUE(sink.Save(data_file_, "0.3,-3.00,-3.00,-3.00,3,3,14-12-25 09:00:02", [] {}));
    EXPECT_EQ(File_Bytes(data_file_), before + "0.3,-3.00,-3.00,-3.00,3,3,14-12-25 09:00:02\n");
}

// A FIFO as the data file: nobody reads it, or its reader has let the pipe
// fill up. Waiting for either would freeze the windows; the save fails at
// once instead.
TEST_F(File_Sink_Test, A_Fifo_That_Cannot_Take_The_Line_Fails_At_Once)
{
    for (const bool with_full_reader : {false, true}) {
        SCOPED_TRACE(with_full_reader ? "a reader that takes nothing" : "no reader");
        const fs::path fifo = directory_ / (with_full_reader ? "full.fifo" : "unread.fifo");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
        int reader = -1;
        if (with_full_reader) {
            // Opened for both directions, the FIFO has a reader at once and can be filled through
            // the same descriptor.
            reader = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(reader, 0);
            const std::string block(4096, 'f');
            // Being non-blocking, the write returns -1 once the pipe is full, which ends the loop.
            while (write(reader, block.data(), block.size()) > 0) {}
        }
        File_Sink sink(clock_);
        bool called = false;
        // The save runs on its own thread so that a hang shows as a timeout instead of stopping
        // the test program.
        auto attempt = std::async(std::launch::async, [&] { return sink.Save(fifo, "x", [&] { called = true; }); });
        if (attempt.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // The test must go on from here: the future's destructor waits for the thread, so
            // leaving now would hang.
            ADD_FAILURE() << "the save waits on the FIFO";
            // Let the stuck save go so that the test can end.
            const int unblock = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            char drain[65536];
            while (read(unblock, drain, sizeof drain) > 0 || (reader >= 0 && read(reader, drain, sizeof drain) > 0)) {}
            attempt.wait();
            close(unblock);
        }
        EXPECT_FALSE(attempt.get());
        EXPECT_FALSE(called);
        if (reader >= 0)
            close(reader);
    }
}

TEST_F(File_Sink_Test, An_Error_From_The_Nested_Events_Closes_The_File_And_Passes_On)
{
    File_Sink sink(clock_);
    const int descriptors = Open_Descriptor_Count();
    // The callback runs after the write, so its exception leaves the line in the file; the sink
    // has only to close the descriptor and let the exception through.
    EXPECT_THROW(sink.Save(data_file_, "x", [] { throw std::runtime_error("nested"); }), std::runtime_error);
    EXPECT_EQ(Open_Descriptor_Count(), descriptors);
    EXPECT_EQ(File_Bytes(data_file_), "x\n");
}

}  // namespace
