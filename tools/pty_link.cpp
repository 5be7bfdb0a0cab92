#include "tools/pty_link.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::string Errno_Text()
{
    return std::strerror(errno);
}

void Make_Raw(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ::tcsetattr(fd, TCSANOW, &tio);
    }
}

std::string Link_Target(const std::string& path)
{
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0)
        return {};
    return std::string(target, static_cast<std::size_t>(n));
}

}  // namespace

Pty_Link::Pty_Link(const std::string& link_path) : link_path_(link_path)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0)
        throw std::runtime_error("cannot create a pseudo-terminal: " + Errno_Text());

    auto fail = [this](const std::string& what) {
        const std::string message = what + ": " + Errno_Text();
        if (slave_ >= 0)
            ::close(slave_);
        ::close(master_);
        throw std::runtime_error(message);
    };

    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        fail("cannot unlock the pseudo-terminal");
    char name[256];
    if (::ptsname_r(master_, name, sizeof name) != 0)
        fail("cannot name the pseudo-terminal");
    slave_name_ = name;
    Make_Raw(master_);

    slave_ = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0)
        fail("cannot open " + slave_name_);
    Make_Raw(slave_);

    struct stat existing {};
    if (::lstat(link_path_.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
        errno = EEXIST;
        fail("will not replace " + link_path_ + ", it is not a symbolic link");
    }
    // Link under a temporary name and rename it into place, so that a
    // program retrying the path never finds it missing or half made.
    const std::string temporary = link_path_ + ".new." + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::symlink(slave_name_.c_str(), temporary.c_str()) != 0)
        fail("cannot create the link " + temporary);
    if (::rename(temporary.c_str(), link_path_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        fail("cannot create the link " + link_path_);
    }
}

Pty_Link::~Pty_Link()
{
    if (Link_Target(link_path_) == slave_name_)
        ::unlink(link_path_.c_str());
    ::close(slave_);
    ::close(master_);
}

std::size_t Pty_Link::Send(std::string_view bytes)
{
    std::size_t taken = 0;
    while (taken < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + taken, bytes.size() - taken);
        if (n > 0) {
            taken += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    return taken;
}

bool Unread_Input_On(int terminal)
{
    // What the master writes reaches the slave's queue later, from a kernel
    // worker. A poll of the terminal that finds nothing to read first waits for
    // that worker, so the count taken after it includes every byte sent.
    pollfd slave{terminal, POLLIN, 0};
    if (::poll(&slave, 1, 0) > 0 && (slave.revents & POLLIN))
        return true;
    int unread = 0;
    return ::ioctl(terminal, FIONREAD, &unread) != 0 || unread > 0;
}
