/*
 * Loops over write, dropping what each call took; EINTR is retried, and empty input returns 0
 * without a call.
 */
#include "log/write_whole.h"

#include <cerrno>

#include <unistd.h>

int Write_Whole(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n == 0) {
            // No errno comes with a zero count, and returning 0 would mean success.
            return EIO;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}
