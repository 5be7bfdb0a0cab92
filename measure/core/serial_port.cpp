#include "measure/core/serial_port.h"

#include "measure/core/serial_line.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// While what came so far does not end a line, the wait looks again this
// often (about a dozen character times at 115200 bit/s)...
constexpr auto Quiet_Gap = 1ms;
// ...and gives up once the line has been silent this long: on a loaded
// machine the driver can hand on the rest of a record a few milliseconds late.
constexpr auto Unfinished_Gap = 20ms;
// An endless stream never goes quiet; the wait still has to come back.
constexpr auto Settle_Limit = 60ms;
// Guard against a device that never stops delivering (a wrong path such as
// /dev/zero): a real tty holds a few kilobytes at most.
constexpr std::size_t Read_Limit = 1 << 20;

// Bytes the driver holds for reading, or -1 when it cannot tell (a device
// that hung up answers every request with an error).
int Bytes_Held(int fd)
{
    int count = 0;
    if (::ioctl(fd, FIONREAD, &count) != 0)
        return -1;
    return count;
}

// tcdrain alone can block for ever: output held back by flow control, or a
// device that stopped taking bytes. So the queue is watched with a deadline
// that allows for its length at the line speed, and whatever is still queued
// then is thrown away. tcdrain is only called once the queue is empty, to let
// the transmitter finish its last characters; the drivers bound that wait.
void Drain_Output(int fd, int baud_rate)
{
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0)
        return;
    const auto bits_per_second = std::max(baud_rate, 50);
    const auto send_time = std::chrono::milliseconds(static_cast<long long>(queued) * 10 * 1000 / bits_per_second);
    const auto deadline = Clock::now() + std::min<std::chrono::milliseconds>(send_time + 500ms, 10s);
    while (queued > 0) {
        if (Clock::now() >= deadline) {
            ::tcflush(fd, TCOFLUSH);
            return;
        }
        std::this_thread::sleep_for(1ms);
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0)
            return;
    }
    ::tcdrain(fd);
}

}  // namespace

void TSerial_Port::Use_8N1(int baud_rate)
{
    BaudRate = baud_rate;
    DataBits = 8;
    Parity = Parity_Kind::None;
    StopBits = 1;
    FlowControl = Flow_Control_Kind::None;
    Line_Mode = false;
}

TSerial_Port::~TSerial_Port()
{
    Close();
}

void TSerial_Port::Open()
{
    if (fd_ >= 0)
        return;

    const std::string path = Map_Device_Name(Device);
    // O_NONBLOCK: a read must never wait, and opening must not wait for a
    // carrier. O_NOCTTY: the port must not become our controlling terminal.
    // No lock file. TIOCEXCL only when asked for (Exclusive), below.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_SYNC | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw Serial_Error("Could not open device " + path, error);
    }

    // From here on nothing fails the open: a pseudo-terminal has no modem
    // lines, and a device that refuses a setting still counts as open.
    // Two separate requests, so that RTS is certainly up before DTR.
    int modem_line = TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &modem_line);
    modem_line = TIOCM_DTR;
    ::ioctl(fd, TIOCMBIS, &modem_line);
    ::tcflush(fd, TCIOFLUSH);

    termios line{};
    if (::tcgetattr(fd, &line) == 0) {
        Set_Serial_Line(line, *this);
        ::tcsetattr(fd, TCSANOW, &line);
    }
    if (Exclusive)
        ::ioctl(fd, TIOCEXCL);

    fd_ = fd;
}

void TSerial_Port::Close()
{
    if (fd_ < 0)
        return;
    Drain_Output(fd_, BaudRate);
    ::tcflush(fd_, TCIFLUSH);
    int lines = TIOCM_RTS | TIOCM_DTR;
    ::ioctl(fd_, TIOCMBIC, &lines);
    // The claim outlives the descriptor while the device stays open
    // elsewhere (a pseudo-terminal's own end), and would lock out the next
    // opening, ours included.
    if (Exclusive)
        ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    held_.clear();
    unsent_.clear();
}

std::string TSerial_Port::Read_Data()
{
    if (fd_ < 0)
        throw Serial_Error("Serial port error: can not read from a closed port.");

    std::string data;
    // What a wait put together is handed out as it is: reading on would
    // add the start of the next record, which would then come without it.
    if (!held_.empty()) {
        data.swap(held_);
        return data;
    }
    Take_Arrived(data);
    return data;
}

// Appends what the driver holds now; returns how many bytes came.
std::size_t TSerial_Port::Take_Arrived(std::string& into)
{
    const std::size_t before = into.size();
    char buffer[4096];
    while (into.size() < Read_Limit) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            // In line mode the driver hands over one line per read; a read
            // that did not fill the buffer took all that the driver held.
            if (Line_Mode || static_cast<std::size_t>(n) < sizeof buffer)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Nothing more now (EAGAIN), end of file, a receive error or a device
        // that has gone: the caller sees only the bytes that did arrive.
        break;
    }
    return into.size() - before;
}

bool TSerial_Port::Data_Waiting() const
{
    if (fd_ < 0)
        return false;
    return !held_.empty() || Bytes_Held(fd_) > 0;
}

void TSerial_Port::Write_Data(std::string_view text)
{
    if (fd_ < 0 || text.empty())
        return;
    if (!Send_Unsent())
        return;
    ssize_t n = -1;
    while ((n = ::write(fd_, text.data(), text.size())) < 0 && errno == EINTR) {}
    // Taken in part: the rest is owed to the reader before anything else.
    if (n > 0 && static_cast<std::size_t>(n) < text.size())
        unsent_.assign(text.substr(static_cast<std::size_t>(n)));
}

bool TSerial_Port::Send_Unsent()
{
    if (fd_ < 0)
        return true;
    while (!unsent_.empty()) {
        const ssize_t n = ::write(fd_, unsent_.data(), unsent_.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        unsent_.erase(0, static_cast<std::size_t>(n));
    }
    return true;
}

bool TSerial_Port::Hung_Up() const
{
    if (fd_ < 0)
        return false;
    pollfd watch{fd_, POLLIN, 0};
    return ::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

Line_State TSerial_Port::Wait_For_Data(int timeout_ms)
{
    if (fd_ < 0)
        return Line_State::Gone;

    pollfd watch{fd_, POLLIN, 0};
    const int ready = ::poll(&watch, 1, timeout_ms);
    if (ready == 0)
        return Line_State::Quiet;
    if (ready < 0)
        return errno == EINTR ? Line_State::Quiet : Line_State::Gone;

    // Readable with nothing to read means a read would give end of file or
    // an error: the device hung up. Bytes that are still there are handed
    // out first; the next wait then reports the hang-up.
    if (!held_.empty())
        return Line_State::Data;

    const auto start = Clock::now();
    auto last_arrival = start;
    if (Take_Arrived(held_) == 0)
        return Line_State::Gone;
    // Only LF ends a record for certain: the meter ends its records with CR
    // LF, and a sender held up between the two would otherwise have its LF
    // read as a chunk of its own, which does not convert. What ends a line is
    // handed on at once; the next record, if already on its way, is the next
    // chunk.
    while (held_.back() != '\n' && Clock::now() - start < Settle_Limit && held_.size() < Read_Limit && !Line_Mode) {
        std::this_thread::sleep_for(Quiet_Gap);
        const auto now = Clock::now();
        if (Take_Arrived(held_) > 0)
            last_arrival = now;
        else if (now - last_arrival >= Unfinished_Gap)
            break;
    }
    return Line_State::Data;
}

void TSerial_Port::Discard_Input()
{
    held_.clear();
    if (fd_ >= 0)
        ::tcflush(fd_, TCIFLUSH);
}

bool TSerial_Port::Reopen()
{
    Close();
    try {
        Open();
    } catch (const Serial_Error&) {
        // The device is not back yet; the caller tries again later.
    }
    return Active();
}
