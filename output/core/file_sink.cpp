#include "output/core/file_sink.h"

#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/core/write_all.h"

namespace {

// The tolerance added before truncating keeps a difference that is a whole
// number of milliseconds, but lands a hair below it in binary, from losing one.
constexpr double Elapsed_Tolerance = 2.2204460493e-16;

// The line is on the disk, not just in the page cache, so a power cut can cost
// at most the line being written. Devices and pipes picked as the data file
// cannot be synced and say so with EINVAL; that is no failure of the save.
bool Flush_To_Disk(int fd)
{
    if (fdatasync(fd) == 0) {
        return true;
    }
    return errno == EINVAL || errno == EROFS;
}

}  // namespace

std::int64_t Elapsed_Milliseconds(Date_Time now, Date_Time last)
{
    return static_cast<std::int64_t>(
        std::trunc((std::fabs(now - last) + Elapsed_Tolerance) * static_cast<double>(Ms_Per_Day)));
}

void File_Sink::Restart_Interval()
{
    last_save_time_ = To_Date_Time(clock_.Now());
}

bool File_Sink::Save_Due(int interval_seconds) const
{
    const std::int64_t elapsed = Elapsed_Milliseconds(To_Date_Time(clock_.Now()), last_save_time_);
    return elapsed >= static_cast<std::int64_t>(interval_seconds) * 1000;
}

bool File_Sink::Save(const std::string& path, const std::string& record, const std::function<void()>& while_open)
{
    // Counted before the file is touched: a path that keeps failing is then
    // retried, and reported, at most once per interval.
    last_save_time_ = To_Date_Time(clock_.Now());

    // O_NOCTTY: a terminal picked as the data file must not become the
    // process's controlling terminal. O_NONBLOCK: the windows must never
    // wait on the data file. A FIFO that nobody reads, or a terminal waiting
    // for its carrier, would hold the open for ever, and a full pipe or
    // terminal the write; instead they fail at once and are reported like
    // any other failure. A regular file never waits either way.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        return false;
    }

    struct stat before {};
    const bool regular = fstat(fd, &before) == 0 && S_ISREG(before.st_mode);

    if (!Write_All(fd, record + "\n") || !Flush_To_Disk(fd)) {
        // A full disk, or the file-size limit, can take part of the line
        // before refusing the rest.
        // Cutting the file back to where it stood keeps it a list of whole
        // lines, so the next successful save does not start mid-line. Only
        // a regular file has a length to go back to.
        if (regular) {
            while (ftruncate(fd, before.st_size) != 0 && errno == EINTR) {}
        }
        close(fd);
        return false;
    }

    try {
        while_open();
    } catch (...) {
        close(fd);
        throw;
    }

    // Linux releases the descriptor even when close reports an error, so it
    // is never retried; the error still means the save is not to be trusted.
    return close(fd) == 0;
}
