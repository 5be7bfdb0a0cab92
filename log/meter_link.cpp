#include "log/meter_link.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "measure/core/device_openers.h"

namespace {

std::string Listed(const std::vector<std::string>& openers)
{
    std::string text;
    for (const std::string& opener : openers)
        text += (text.empty() ? "" : ", ") + opener;
    return text;
}

// The gather's end interrupts the read: a signal of the process's own, for
// the thread that gathers only.
const int Gather_Signal = SIGRTMIN;
volatile std::sig_atomic_t gather_over = 0;

void End_Gather(int)
{
    gather_over = 1;
}

Open_Outcome Not_A_Terminal(const std::string& path, std::string& message)
{
    message = path + " is not a terminal; oscarel-log reads only a serial port (or a pseudo-terminal)";
    return Open_Outcome::Not_Terminal;
}

}  // namespace

Meter_Link::Meter_Link(std::string device, bool force) : path_(Map_Device_Name(device)), force_(force)
{
    port_.Device = std::move(device);
}

Meter_Link::~Meter_Link()
{
    Close();
    if (has_timer_)
        ::timer_delete(gather_timer_);
}

std::string Meter_Link::Gather(std::chrono::milliseconds span, bool& gone)
{
    gone = false;
    std::string bytes;
    if (!has_timer_) {
        struct sigaction action {};
        action.sa_handler = End_Gather;  // no SA_RESTART: the read returns
        sigemptyset(&action.sa_mask);
        ::sigaction(Gather_Signal, &action, nullptr);
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = Gather_Signal;
        // glibc names the thread field only from 2.41 on.
        event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
        if (::timer_create(CLOCK_MONOTONIC, &event, &gather_timer_) != 0)
            return bytes;
        has_timer_ = true;
    }
    const int fd = port_.Handle();
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    gather_over = 0;
    // Again and again: an end that comes just before the read would
    // otherwise leave it waiting for the meter.
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(span).count();
    const timespec every{static_cast<time_t>(nanoseconds / 1'000'000'000),
                         static_cast<long>(nanoseconds % 1'000'000'000)};
    const itimerspec timer{every, every};
    ::timer_settime(gather_timer_, 0, &timer, nullptr);
    char buffer[4096];
    while (gather_over == 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            gone = true;
            break;
        }
    }
    const itimerspec stopped{};
    ::timer_settime(gather_timer_, 0, &stopped, nullptr);
    ::fcntl(fd, F_SETFL, flags);
    return bytes;
}

Open_Outcome Meter_Link::Open(std::string& message)
{
    const auto in_use = [&](const std::vector<std::string>& openers) {
        message = path_ + " is already open in another program (" + Listed(openers) +
            "); two readers would each get only some of the records. End it, or use --force.";
        return Open_Outcome::In_Use;
    };
    // Looked at before opening: opening a FIFO is felt by its writer.
    struct stat device {};
    if (::stat(path_.c_str(), &device) == 0 && !S_ISCHR(device.st_mode))
        return Not_A_Terminal(path_, message);
    // Looked at before opening, since opening flushes what the other
    // program has not read yet.
    if (!force_) {
        if (const auto openers = Other_Openers(path_); !openers.empty())
            return in_use(openers);
    }
    try {
        port_.Open();
    } catch (const Serial_Error& error) {
        const int number = error.Error_Number();
        message = "cannot open " + path_ + ": " + std::strerror(number);
        if (number == ENOENT || number == ENXIO || number == ENODEV) {
            return Open_Outcome::Missing;
        }
        if (number == EACCES || number == EPERM) {
            message += " (on Debian, serial devices belong to the dialout group: sudo adduser $USER dialout, "
                       "then log in again)";
            return Open_Outcome::No_Permission;
        }
        if (number == EBUSY) {
            message = path_ + " is held for exclusive use by another program (another oscarel-log?)";
            return Open_Outcome::In_Use;
        }
        return Open_Outcome::Failed;
    }
    if (::isatty(port_.Handle()) != 1) {
        port_.Close();
        return Not_A_Terminal(path_, message);
    }
    // A waiting read returns at 255 bytes, or after a tenth of a second
    // without one; the gather's own end comes sooner. Neither changes a read
    // that does not wait.
    termios line{};
    if (::tcgetattr(port_.Handle(), &line) == 0) {
        line.c_cc[VMIN] = 255;
        line.c_cc[VTIME] = 1;
        ::tcsetattr(port_.Handle(), TCSANOW, &line);
    }
    if (!force_) {
        ::ioctl(port_.Handle(), TIOCEXCL);
        // Someone may have opened it between the look and the claim.
        if (const auto openers = Other_Openers(path_); !openers.empty()) {
            Close();
            return in_use(openers);
        }
    }
    return Open_Outcome::Open;
}

void Meter_Link::Close()
{
    if (!port_.Active())
        return;
    // The claim outlives our descriptor while another holds the device (a
    // pseudo-terminal's own end does), which would lock us out of reopening.
    if (!force_)
        ::ioctl(port_.Handle(), TIOCNXCL);
    port_.Close();
}
