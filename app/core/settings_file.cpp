#include "app/core/settings_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/core/conversion_error.h"
#include "app/core/number_parse.h"
#include "app/core/number_text.h"
#include "app/core/write_all.h"

namespace {

// Hands out the lines of a text one at a time. A line ends at LF, CR or CR LF
// so a file edited on any system reads the same; past the end every line is
// empty, which lets a short file fail on the first number it lacks.
class Line_Reader {
public:
    explicit Line_Reader(std::string_view text) : rest_(text) {}

    std::string Next()
    {
        std::size_t end = 0;
        while (end < rest_.size() && rest_[end] != '\n' && rest_[end] != '\r') {
            ++end;
        }
        std::string line(rest_.substr(0, end));
        std::size_t skip = end;
        if (skip < rest_.size()) {
            skip += rest_[skip] == '\r' && skip + 1 < rest_.size() && rest_[skip + 1] == '\n' ? 2 : 1;
        }
        rest_.remove_prefix(skip);
        return line;
    }

private:
    std::string_view rest_;
};

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error)
{
    throw Io_Error(what + " " + path + ": " + std::strerror(error));
}

std::string Directory_Of(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

// Writability as the kernel grants it and, for root, as the owner's write bit
// states it. The kernel lets root write anywhere, yet a file or directory whose
// owner has taken the write bit away is meant to be left alone: a save run as
// root must honour that just as a user's save is refused by the kernel.
bool Writable(const std::string& path, const struct stat& status)
{
    if (access(path.c_str(), W_OK) != 0) {
        return false;
    }
    return geteuid() != 0 || (status.st_mode & S_IWUSR) != 0;
}

std::string Random_Suffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        suffix += letters[pick(generator)];
    }
    return suffix;
}

// A fresh file beside the target. Created with mode 0666 by open itself
// (mkstemp would force 0600) so the umask and any default ACL of the
// directory shape a new settings file exactly as a direct create would.
int Create_Temporary(const std::string& target, std::string& temporary_path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_path = target + ".tmp-" + Random_Suffix();
        const int fd = open(temporary_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// The old way, kept for a writable file in a directory we may not add to:
// truncate and rewrite in place. A failure part-way can leave it partial,
// but it is the only save such a setup allows.
void Rewrite_In_Place(const std::string& path, const std::string& contents)
{
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        Fail("Cannot open", path, errno);
    }
    if (!Write_All(fd, contents) || fsync(fd) != 0) {
        const int error = errno;
        close(fd);
        Fail("Cannot write", path, error);
    }
    if (close(fd) != 0) {
        Fail("Cannot close", path, errno);
    }
}

void Sync_Directory(const std::string& directory)
{
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // A directory we may write to but not list cannot be opened here;
        // the rename has happened and will reach the disk in due course.
        return;
    }
    const int result = fsync(fd);
    const int error = errno;
    close(fd);
    if (result != 0 && error != EINVAL && error != EROFS) {
        Fail("Cannot flush", directory, error);
    }
}

}  // namespace

std::string Encode_Settings(const Settings_Values& values)
{
    std::string text;
    text += Format_General_Number(values.cal_m) + "\n";
    text += Format_General_Number(values.cal_b) + "\n";
    text += Format_Integer(values.cal_range) + "\n";
    text += values.meter_port + "\n";
    text += values.transfer_port + "\n";
    text += Format_Integer(values.top) + "\n";
    text += Format_Integer(values.left) + "\n";
    return text;
}

void Apply_Settings(std::string_view contents, Settings_Target& target)
{
    // Each value is applied as soon as its line is read: a line that does not
    // convert stops the load with everything before it already in effect.
    Line_Reader lines(contents);
    target.Set_Cal_M(static_cast<double>(Parse_Float(lines.Next())));
    target.Set_Cal_B(static_cast<double>(Parse_Float(lines.Next())));
    target.Set_Cal_Range(Parse_Integer(lines.Next()));
    target.Set_Meter_Port(lines.Next());
    target.Set_Transfer_Port(lines.Next());
    target.Set_Top(Parse_Integer(lines.Next()));
    target.Set_Left(Parse_Integer(lines.Next()));
}

std::string Read_Settings_File(const std::string& path)
{
    // A FIFO or a terminal in the file's place must not hold start-up: what
    // cannot be read at once is a read error.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        Fail("Cannot open", path, errno);
    }
    std::string contents;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            close(fd);
            Fail("Cannot read", path, error);
        }
        if (n == 0) {
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return contents;
}

void Write_Settings_File(const std::string& path, const std::string& contents)
{
    // A link is followed so that the file it points to is replaced and the
    // link itself stays; a dangling one is replaced like a missing file.
    std::string target = path;
    struct stat link_status {};
    if (lstat(path.c_str(), &link_status) == 0 && S_ISLNK(link_status.st_mode)) {
        if (char* resolved = realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }

    const std::string directory = Directory_Of(target);
    struct stat directory_status {};
    if (stat(directory.c_str(), &directory_status) != 0) {
        Fail("Cannot reach", directory, errno);
    }
    const bool directory_writable = Writable(directory, directory_status);

    struct stat old_status {};
    const bool exists = stat(target.c_str(), &old_status) == 0;
    if (!exists && errno != ENOENT) {
        Fail("Cannot reach", target, errno);
    }
    if (exists) {
        if (!S_ISREG(old_status.st_mode)) {
            Fail("Not a regular file:", target, EINVAL);
        }
        if (!Writable(target, old_status)) {
            Fail("Cannot write", target, EACCES);
        }
    } else if (!directory_writable) {
        Fail("Cannot create", target, EACCES);
    }

    // Replacing by rename needs the directory, and gives the file a new
    // identity: a file we may write but not replace (the directory is closed
    // to us, it has other names, or it belongs to someone we cannot hand the
    // new one to) is rewritten in place instead.
    bool in_place = exists && (!directory_writable || old_status.st_nlink > 1);

    std::string temporary;
    int fd = -1;
    if (!in_place) {
        fd = Create_Temporary(target, temporary);
        if (fd < 0) {
            Fail("Cannot create", temporary, errno);
        }
        if (exists) {
            const bool same_owner = old_status.st_uid == geteuid() && old_status.st_gid == getegid();
            if (!same_owner && fchown(fd, old_status.st_uid, old_status.st_gid) != 0) {
                close(fd);
                unlink(temporary.c_str());
                in_place = true;
            }
        }
    }
    if (in_place) {
        Rewrite_In_Place(target, contents);
        return;
    }

    const auto abandon = [&](const char* what, int error) {
        if (fd >= 0) {
            close(fd);
        }
        unlink(temporary.c_str());
        Fail(what, temporary, error);
    };
    if (exists && fchmod(fd, old_status.st_mode & 07777) != 0) {
        abandon("Cannot set the mode of", errno);
    }
    if (!Write_All(fd, contents) || fsync(fd) != 0) {
        abandon("Cannot write", errno);
    }
    const int closed = close(fd);
    fd = -1;
    if (closed != 0) {
        abandon("Cannot close", errno);
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        abandon("Cannot replace", errno);
    }
    Sync_Directory(directory);
}
