#include "trend/core/read_ahead.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class Read_Ahead_Test : public testing::Test {
protected:
    // A file of its own, unlinked at once: it lives while it is open.
    void SetUp() override
    {
        for (int i = 0; bytes_.size() < 100'000; ++i)
            bytes_ += std::to_string(i) + (i % 3 == 0 ? "\r\n" : "\n");
        std::string name = (fs::temp_directory_path() / "oscarel-read-ahead-XXXXXX").string();
        fd_ = ::mkstemp(name.data());
        ASSERT_GE(fd_, 0);
        ::unlink(name.c_str());
        ASSERT_EQ(::write(fd_, bytes_.data(), bytes_.size()), static_cast<ssize_t>(bytes_.size()));
    }
    void TearDown() override { ::close(fd_); }

    // All the pieces until the end, joined; each no longer than `piece_size`.
    std::string Read(off_t from, off_t to, std::size_t piece_size)
    {
        Read_Ahead ahead(fd_, from, to, piece_size);
        std::string read;
        for (;;) {
            const Read_Ahead::Piece piece = ahead.Next();
            EXPECT_EQ(piece.error, 0);
            EXPECT_LE(piece.size, piece_size);
            if (piece.size == 0)
                break;
            read.append(piece.data, piece.size);
        }
        const Read_Ahead::Piece after = ahead.Next();
        EXPECT_EQ(after.size, 0u) << "a piece after the end";
        return read;
    }

    std::string bytes_;
    int fd_ = -1;
};

TEST_F(Read_Ahead_Test, ThePiecesAreTheBytesAskedForInOrder)
{
    for (const std::size_t piece_size : {std::size_t{13}, std::size_t{4096}, std::size_t{1} << 20}) {
        SCOPED_TRACE(piece_size);
        EXPECT_EQ(Read(1000, 90'000, piece_size), bytes_.substr(1000, 89'000));
        EXPECT_EQ(Read(0, static_cast<off_t>(bytes_.size()), piece_size), bytes_);
        EXPECT_EQ(Read(500, 500, piece_size), "");
    }
}

TEST_F(Read_Ahead_Test, TheEndOfTheFileEndsThePieces)
{
    // The file is shorter than asked for, as when it shrank after its size was taken.
    EXPECT_EQ(Read(100, 1'000'000, 7000), bytes_.substr(100));
}

TEST_F(Read_Ahead_Test, AReadThatFailsEndsThePiecesWithItsError)
{
    const int directory = ::open(fs::temp_directory_path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    {
        Read_Ahead ahead(directory, 0, 1000, 100);
        const Read_Ahead::Piece piece = ahead.Next();
        EXPECT_EQ(piece.size, 0u);
        EXPECT_EQ(piece.error, EISDIR);
    }
    ::close(directory);
}

TEST_F(Read_Ahead_Test, ItsUserMayLeaveBeforeTheEnd)
{
    Read_Ahead ahead(fd_, 0, static_cast<off_t>(bytes_.size()), 16);
    const Read_Ahead::Piece piece = ahead.Next();
    EXPECT_EQ(std::string(piece.data, piece.size), bytes_.substr(0, 16));
    // Destroyed here with most of the file unread: it waits for no more than the read under way.
}

}  // namespace
