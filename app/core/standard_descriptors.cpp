#include "app/core/standard_descriptors.h"

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool Closed(int fd)
{
    return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

}  // namespace

Closed_Standard_Descriptors Fill_Closed_Standard_Descriptors()
{
    Closed_Standard_Descriptors closed{Closed(STDIN_FILENO), Closed(STDOUT_FILENO), Closed(STDERR_FILENO)};
    for (const bool was_closed : {closed.input, closed.output, closed.error}) {
        // open() takes the lowest free number, the closed one, taken in order.
        if (was_closed && ::open("/dev/null", O_RDWR) < 0)
            std::_Exit(EXIT_FAILURE);  // nothing safe is left to write to
    }
    return closed;
}
