// oscarel-log's writer: while nobody reads, it holds lines up to its bound
// and refuses whole batches past it; once read, every line it took comes out
// whole and in order.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "log/output_writer.h"

namespace {

TEST(Output_Writer, Holds_Up_To_Its_Bound_For_A_Reader_That_Stalls_And_Refuses_Whole_Batches_Past_It)
{
    int pipe_ends[2];
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    Output_Writer writer(pipe_ends[1]);

    // Batches of numbered lines, as one read of the meter gives them.
    const auto batch = [](std::size_t first) {
        std::string lines;
        for (std::size_t i = first; i < first + 100; ++i)
            lines += "line " + std::to_string(i) + " " + std::string(40, '-') + "\n";
        return lines;
    };
    std::size_t taken = 0;
    std::size_t taken_bytes = 0;
    std::size_t refused = 0;
    while (refused < 3) {
        std::string lines = batch(taken + refused * 100);
        const std::size_t size = lines.size();
        if (writer.Take(std::move(lines))) {
            taken += 100;
            taken_bytes += size;
        } else {
            ++refused;
        }
    }
    // The pipe holds some; the writer the rest, up to its bound.
    EXPECT_GT(taken_bytes, Output_Writer::Most_Held);
    EXPECT_LT(taken_bytes, Output_Writer::Most_Held + std::size_t{1 << 20});
    EXPECT_FALSE(writer.All_Written());

    // Now read: the lines taken, whole and in order, nothing of the refused.
    std::string read;
    char buffer[65536];
    while (!writer.All_Written() || read.size() < taken_bytes) {
        pollfd readable{pipe_ends[0], POLLIN, 0};
        ASSERT_EQ(::poll(&readable, 1, 5000), 1) << "the writer stopped after " << read.size() << " bytes";
        const ssize_t n = ::read(pipe_ends[0], buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        read.append(buffer, static_cast<std::size_t>(n));
    }
    ASSERT_EQ(read.size(), taken_bytes);
    std::string expected;
    for (std::size_t first = 0; first < taken; first += 100)
        expected += batch(first);
    EXPECT_TRUE(read == expected) << "the lines came out changed or out of order";
    EXPECT_EQ(writer.Failure(), 0);
    ::close(pipe_ends[0]);
}

}  // namespace
