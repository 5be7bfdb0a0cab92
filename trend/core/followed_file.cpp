#include "trend/core/followed_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "app/core/conversion_error.h"
#include "trend/core/clock_change.h"
#include "trend/core/jsonl_line.h"
#include "trend/core/line_splitter.h"
#include "trend/core/read_ahead.h"
#include "trend/core/series.h"

namespace {

// How much of the file is read at a time: big enough that a million lines
// take a few dozen reads, small enough to stay out of the resident size.
constexpr std::size_t Read_Size = std::size_t{1} << 20;

// From this much on, the file is read a piece ahead on a thread of its own.
constexpr off_t Read_Ahead_Least = off_t{4} << 20;

// The last bytes read are compared with the file at every poll: a file
// rewritten in place to at least its old length is noticed that way.
constexpr std::size_t Witness_Size = 64;

}  // namespace

struct Followed_File::State {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    off_t offset = 0;  // bytes of the file taken so far, the kept-back partial line included
    Line_Splitter splitter;
    std::string witness;  // the file's bytes just before `offset`
    std::size_t first_line_back = 0;
    std::vector<Followed_File::Clock_Forward> clocks_forward;
    std::int64_t last_time = 0;  // of the last reading put in a series
    bool stream = false;         // a pipe or the standard input: read as it comes, never again from the start
    bool missing = false;        // the path named no file at the last poll
    int rotated_to = -1;         // the new file at the path, once the old one has been read to its end
    std::size_t rotations = 0;
    bool ended = false;  // a stream whose writer has ended, with nothing since

    ~State()
    {
        Close();
        if (rotated_to >= 0)
            ::close(rotated_to);
    }

    // From the old file, read to its end, to the new one at the path.
    void Take_Rotated()
    {
        struct stat opened_stat {};
        ::fstat(rotated_to, &opened_stat);
        Close();
        fd = rotated_to;
        rotated_to = -1;
        device = opened_stat.st_dev;
        inode = opened_stat.st_ino;
        offset = 0;
        splitter = Line_Splitter();
        witness.clear();
        ++rotations;
    }

    void Close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    void Restart()
    {
        offset = 0;
        splitter = Line_Splitter();
        witness.clear();
        first_line_back = 0;
        clocks_forward.clear();
    }

    // Opens the path when nothing is open or when the path now names another
    // file. True when what is read from now on is a different file.
    void Open_Stream(int opened)
    {
        fd = opened;
        stream = true;
    }

    bool Open_Current(const std::string& path)
    {
        if (path == Standard_Input) {
            if (fd < 0) {
                const int opened = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
                if (opened < 0)
                    Throw_File_Error("Cannot open", path, errno);
                Open_Stream(opened);
            }
            return false;
        }
        struct stat at_path {};
        missing = ::stat(path.c_str(), &at_path) != 0;
        if (missing) {
            // Not there yet (a logger about to start) is awaited, as a file
            // deleted and made again is; a path that cannot name a file is not.
            if (fd < 0 && errno != ENOENT)
                Throw_File_Error("Cannot open", path, errno);
            return false;  // gone for now (being replaced?): keep what is open
        }
        if (fd >= 0 && stream)
            return false;
        if (fd >= 0 && at_path.st_dev == device && at_path.st_ino == inode)
            return false;
        const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (opened < 0) {
            if (fd < 0)
                Throw_File_Error("Cannot open", path, errno);
            return false;
        }
        struct stat opened_stat {};
        ::fstat(opened, &opened_stat);
        // Moved away, not gone: a log rotation (logrotate renames the file
        // and the logger makes a new one). The readings go on in the new
        // file once the old one's last lines are read.
        struct stat open_stat {};
        if (fd >= 0 && S_ISREG(opened_stat.st_mode) && ::fstat(fd, &open_stat) == 0 && open_stat.st_nlink > 0) {
            rotated_to = opened;
            return false;
        }
        const bool replaced = fd >= 0;
        Close();
        fd = opened;
        device = opened_stat.st_dev;
        inode = opened_stat.st_ino;
        if (!S_ISREG(opened_stat.st_mode))
            Open_Stream(opened);
        return replaced;
    }

    // What a stream has brought since the last poll, without waiting for
    // more. (Asked first rather than read without blocking: the standard
    // input may be a terminal shared with the shell, whose mode is not ours
    // to change.)
    template <typename On_Line>
    void Read_Stream(const std::string& path, On_Line&& on_line)
    {
        char buffer[1 << 16];
        // A writer faster than the reading gets the rest at the next poll.
        for (std::size_t taken = 0; taken < Read_Size * 16;) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 0) <= 0 || (ready.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                return;
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                Throw_File_Error("Cannot read", path, errno);
            if (got == 0) {
                ended = true;  // its writer has ended: nothing more comes (a named pipe may get another)
                return;
            }
            ended = false;
            splitter.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), on_line);
            offset += got;
            taken += static_cast<std::size_t>(got);
        }
    }

    bool Same_Bytes_Before_Offset()
    {
        if (witness.empty())
            return true;
        char now[Witness_Size];
        const off_t at = offset - static_cast<off_t>(witness.size());
        const ssize_t got = ::pread(fd, now, witness.size(), at);
        return got == static_cast<ssize_t>(witness.size()) && std::memcmp(now, witness.data(), witness.size()) == 0;
    }

    void Keep_Witness(const char* data, std::size_t size)
    {
        if (size >= Witness_Size) {
            witness.assign(data + size - Witness_Size, Witness_Size);
        } else {
            witness.append(data, size);
            if (witness.size() > Witness_Size)
                witness.erase(0, witness.size() - Witness_Size);
        }
    }

    // Reads everything appended since the last poll, handing each complete
    // line to on_line; on_restart runs first when the file must be read anew.
    template <typename On_Restart, typename On_Line>
    bool Poll(const std::string& path, On_Restart&& on_restart, On_Line&& on_line)
    {
        const bool restarted = Open_Current(path);
        if (fd < 0)
            return false;  // awaited
        if (stream) {
            Read_Stream(path, on_line);
            return false;
        }
        const bool read_anew = Read_File(path, restarted, on_restart, on_line);
        if (rotated_to >= 0) {
            Take_Rotated();
            Read_File(path, false, on_restart, on_line);
        }
        return read_anew;
    }

    template <typename On_Restart, typename On_Line>
    bool Read_File(const std::string& path, bool restarted, On_Restart& on_restart, On_Line& on_line)
    {
        struct stat now {};
        if (::fstat(fd, &now) != 0)
            Throw_File_Error("Cannot read", path, errno);
        if (!restarted && (now.st_size < offset || !Same_Bytes_Before_Offset()))
            restarted = true;
        if (restarted) {
            Restart();
            on_restart();
        }
        // Read up to the size seen now; what a writer adds meanwhile comes next time.
        const off_t end = now.st_size;
        if (end <= offset)
            return restarted;
        if (end - offset >= Read_Ahead_Least) {
            Read_Ahead ahead(fd, offset, end, Read_Size);
            for (;;) {
                const Read_Ahead::Piece piece = ahead.Next();
                if (piece.error != 0)
                    Throw_File_Error("Cannot read", path, piece.error);
                if (piece.size == 0)
                    break;  // the end, or shrunk while reading: the next poll notices
                Take(piece.data, piece.size, on_line);
            }
            return restarted;
        }
        // Left unset, not zeroed: every byte used is read into it first.
        const auto buffer_size = static_cast<std::size_t>(std::min<off_t>(end - offset, Read_Size));
        const std::unique_ptr<char[]> buffer(new char[buffer_size]);
        while (offset < end) {
            const std::size_t want = static_cast<std::size_t>(std::min<off_t>(end - offset, Read_Size));
            const ssize_t got = ::pread(fd, buffer.get(), want, offset);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                Throw_File_Error("Cannot read", path, errno);
            }
            if (got == 0)
                break;  // shrunk while reading: the next poll notices
            Take(buffer.get(), static_cast<std::size_t>(got), on_line);
        }
        return restarted;
    }

    // Bytes read at `offset`.
    template <typename On_Line>
    void Take(const char* data, std::size_t size, On_Line& on_line)
    {
        splitter.Feed(std::string_view(data, size), on_line);
        Keep_Witness(data, size);
        offset += static_cast<off_t>(size);
    }
};

Followed_File::Followed_File(std::string path) : path_(std::move(path)), state_(std::make_unique<State>()) {}

Followed_File::~Followed_File() = default;

Followed_File::Update Followed_File::Poll()
{
    Update update;
    update.restarted = state_->Poll(
        path_, [&] { update.lines.clear(); },
        [&](std::string_view text) {
            Data_Line line;
            const Logged_Line kind = Read_Logged_Line(text, std::nullopt, line);
            if (kind == Logged_Line::Reading)
                update.lines.push_back(line);
            return kind != Logged_Line::Unknown;
        });
    return update;
}

Followed_File::Appended Followed_File::Poll_Into(Series& series, Quantity quantity)
{
    Appended appended;
    appended.restarted = state_->Poll(
        path_, [&] { series.Clear(); },
        [&](std::string_view text) {
            // The data line first, as quickly as it is read alone: a big file
            // holds nothing else, or only JSON lines, which begin with "{".
            std::optional<Data_Line> line;
            if (text.empty() || text.front() != '{')
                line = Parse_Data_Line(text, quantity);
            if (!line) {
                Data_Line other;
                const Logged_Line kind = Read_Other_Logged_Line(text, quantity, other);
                if (kind != Logged_Line::Reading)
                    return kind == Logged_Line::Header;
                line = other;
            }
            const std::size_t runs = series.Runs();
            bool forward_step = false;
            // A step as long as a change of the clock is rare: only it is looked into.
            if (series.Size() > 0 && line->time_ms - state_->last_time >= Least_Clock_Change_Ms) {
                const std::int64_t before = state_->last_time;
                if (const std::int64_t forward = Clock_Forward_Between(before, line->time_ms); forward > 0) {
                    state_->clocks_forward.push_back({state_->splitter.Lines(), before, line->time_ms, forward});
                    forward_step = true;
                }
            }
            state_->last_time = line->time_ms;
            series.Append(*line, quantity, forward_step);
            if (series.Runs() > runs && runs > 0 && !forward_step && state_->first_line_back == 0)
                state_->first_line_back = state_->splitter.Lines();
            ++appended.lines;
            return true;
        });
    return appended;
}

std::size_t Followed_File::Skipped() const
{
    return state_->splitter.Skipped();
}

std::size_t Followed_File::First_Skipped_Line() const
{
    return state_->splitter.First_Skipped_Line();
}

const std::vector<Followed_File::Clock_Forward>& Followed_File::Clocks_Forward() const
{
    return state_->clocks_forward;
}

std::size_t Followed_File::Rotations() const
{
    return state_->rotations;
}

bool Followed_File::Ended() const
{
    return state_->ended;
}

bool Followed_File::Never_Opened() const
{
    return state_->fd < 0;
}

bool Followed_File::Missing() const
{
    return state_->missing;
}

std::size_t Followed_File::First_Line_Back() const
{
    return state_->first_line_back;
}

const std::string& Followed_File::Path() const
{
    return path_;
}
