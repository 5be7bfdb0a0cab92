#include "measure/core/serial_line.h"
#include "measure/core/serial_port.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/core/escaped_text.h"
#include "tests/support/child_process.h"
#include "tests/support/stand_ins.h"
#include "tests/support/temporary_directory.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------
// Device names

struct Name_Case {
    const char* given;
    const char* opened;
};

class Device_Name_Rule : public ::testing::TestWithParam<Name_Case> {};

TEST_P(Device_Name_Rule, Maps_As_Stated)
{
    EXPECT_EQ(Map_Device_Name(GetParam().given), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(Windows_Names, Device_Name_Rule,
                         ::testing::Values(Name_Case{"COM1", "/dev/ttyS0"}, Name_Case{"com3", "/dev/ttyS2"},
                                           Name_Case{"cOm10", "/dev/ttyS9"}, Name_Case{"COM100", "/dev/ttyS99"},
                                           Name_Case{"COM01", "/dev/ttyS0"}, Name_Case{"COM0010", "/dev/ttyS9"},
                                           // Far beyond any integer type: the rule still holds digit by digit.
                                           Name_Case{"COM100000000000000000000", "/dev/ttyS99999999999999999999"}));

INSTANTIATE_TEST_SUITE_P(Linux_Names, Device_Name_Rule,
                         ::testing::Values(Name_Case{"/dev/ttyS0", "/dev/ttyS0"},
                                           Name_Case{"/dev/ttyS01", "/dev/ttyS1"},
                                           Name_Case{"/dev/ttyS000", "/dev/ttyS0"},
                                           Name_Case{"/DEV/TTYS5", "/dev/ttyS5"},
                                           Name_Case{"/dev/TtYs12", "/dev/ttyS12"}));

// Names that start like a port name but do not go on with a fitting number,
// and every other name, are opened exactly as given.
INSTANTIATE_TEST_SUITE_P(Left_Alone, Device_Name_Rule,
                         ::testing::Values(Name_Case{"", ""}, Name_Case{"/dev/ttyUSB0", "/dev/ttyUSB0"},
                                           Name_Case{"/dev/pts/3", "/dev/pts/3"}, Name_Case{"COM", "COM"},
                                           Name_Case{"COM0", "COM0"}, Name_Case{"COM00", "COM00"},
                                           Name_Case{"COM1a", "COM1a"}, Name_Case{"COM+1", "COM+1"},
                                           Name_Case{"COM-1", "COM-1"}, Name_Case{"COM 1", "COM 1"},
                                           Name_Case{" COM1", " COM1"}, Name_Case{"/dev/ttyS", "/dev/ttyS"},
                                           Name_Case{"/dev/ttyS1 ", "/dev/ttyS1 "},
                                           Name_Case{"/dev/ttyS0x1", "/dev/ttyS0x1"}, Name_Case{"ttyS1", "ttyS1"},
                                           Name_Case{"/tmp/COM1", "/tmp/COM1"}));

// ---------------------------------------------------------------------------
// Helpers

// Polls a condition that some other party makes true, with a generous limit.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 3000ms)
{
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Raw input waits in the line discipline's buffer of 4096 bytes, one of
// which always stays free.
constexpr int Line_Discipline_Capacity = 4095;

int Bytes_Held(const TSerial_Port& port)
{
    int count = 0;
    return ::ioctl(port.Handle(), FIONREAD, &count) == 0 ? count : -1;
}

// A pseudo-terminal whose slave side the port under test opens; the test
// plays the device through the master side.
class Pty_Pair {
public:
    Pty_Pair()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        char name[256];
        if (::ptsname_r(master_, name, sizeof name) != 0)
            throw std::runtime_error("no pseudo-terminal name");
        slave_ = name;
        termios tio{};
        ::tcgetattr(master_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(master_, TCSANOW, &tio);
    }
    Pty_Pair(const Pty_Pair&) = delete;
    Pty_Pair& operator=(const Pty_Pair&) = delete;
    ~Pty_Pair() { Close_Master(); }

    const std::string& Slave() const { return slave_; }
    int Master() const { return master_; }

    // Opens the port under test on the slave side, as it is set up.
    void Open_Port(TSerial_Port& port) const
    {
        port.Device = slave_;
        port.Open();
    }

    void Send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
            } else if (errno == EAGAIN || errno == EINTR) {
                pollfd watch{master_, POLLOUT, 0};
                ::poll(&watch, 1, 100);
            } else {
                throw std::runtime_error("master write failed");
            }
        }
    }

    // What the port sent, collected until `size` bytes came or the limit passed.
    std::string Receive(std::size_t size, std::chrono::milliseconds limit = 3000ms)
    {
        std::string bytes;
        const auto deadline = Clock::now() + limit;
        while (bytes.size() < size && Clock::now() < deadline) {
            pollfd watch{master_, POLLIN, 0};
            if (::poll(&watch, 1, 10) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0)
                bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }

    void Close_Master()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    std::string slave_;
};

// ---------------------------------------------------------------------------
// Opening and closing

TEST(Serial_Port_Open, Unopenable_Device_Fails_With_Its_Name_And_Stays_Closed)
{
    Temporary_Directory directory{"oscarel-serial"};
    const std::string missing = directory / "no-such-device";
    const std::string folder = directory / "";
    for (const std::string& device : {missing, folder, std::string()}) {
        TSerial_Port port;
        port.Device = device;
        try {
            port.Open();
            ADD_FAILURE() << "opened " << device;
        } catch (const Serial_Error& error) {
            EXPECT_STREQ(error.what(), ("Could not open device " + device).c_str());
        }
        EXPECT_FALSE(port.Active());
        EXPECT_EQ(port.Handle(), -1);
        // A failed open leaves the port closed in every respect.
        EXPECT_THROW(port.Read_Data(), Serial_Error);
    }
}

TEST(Serial_Port_Open, Error_Names_The_Device_Actually_Tried)
{
    if (std::filesystem::exists("/dev/ttyS298"))
        GTEST_SKIP() << "/dev/ttyS298 exists here";
    TSerial_Port port;
    port.Device = "com299";
    try {
        port.Open();
        FAIL() << "opened";
    } catch (const Serial_Error& error) {
        EXPECT_STREQ(error.what(), "Could not open device /dev/ttyS298");
    }
    EXPECT_FALSE(port.Active());
}

TEST(Serial_Port_Open, Closed_Port_Refuses_To_Read_And_Ignores_The_Rest)
{
    TSerial_Port port;
    try {
        port.Read_Data();
        FAIL() << "read a closed port";
    } catch (const Serial_Error& error) {
        EXPECT_STREQ(error.what(), "Serial port error: can not read from a closed port.");
    }
    EXPECT_FALSE(port.Data_Waiting());
    port.Write_Data("ignored");
    port.Close();
    EXPECT_EQ(port.Wait_For_Data(5000), Line_State::Gone);
    EXPECT_FALSE(port.Active());
}

TEST(Serial_Port_Open, Device_That_Takes_No_Line_Settings_Still_Opens)
{
    // /dev/null is no terminal: every line setting fails, and that must not
    // fail the open.
    TSerial_Port port;
    port.Device = "/dev/null";
    ASSERT_NO_THROW(port.Open());
    EXPECT_TRUE(port.Active());
    EXPECT_EQ(port.Read_Data(), "");
    port.Close();
    EXPECT_FALSE(port.Active());
}

TEST(Serial_Port_Open, Pseudo_Terminal_Opens_Closes_And_Reads_After_Close_Fail)
{
    Pty_Pair pty;
    TSerial_Port port;
    port.Device = pty.Slave();
    ASSERT_NO_THROW(port.Open());
    EXPECT_TRUE(port.Active());
    EXPECT_GE(port.Handle(), 0);

    port.Close();
    EXPECT_FALSE(port.Active());
    EXPECT_EQ(port.Handle(), -1);
    EXPECT_THROW(port.Read_Data(), Serial_Error);

    // The same object opens again.
    ASSERT_NO_THROW(port.Open());
    EXPECT_TRUE(port.Active());
}

TEST(Serial_Port_Open, Opening_An_Open_Port_Keeps_It_And_Its_Bytes)
{
    Pty_Pair pty;
    TSerial_Port port;
    pty.Open_Port(port);
    const int handle = port.Handle();
    pty.Send("12345,4\r\n");
    ASSERT_TRUE(Eventually([&] { return Bytes_Held(port) == 9; }));

    port.Device = "/nonexistent";
    ASSERT_NO_THROW(port.Open());
    EXPECT_EQ(port.Handle(), handle);
    EXPECT_EQ(port.Read_Data(), "12345,4\r\n");
}

TEST(Serial_Port_Open, Bytes_Received_Before_Opening_Are_Discarded)
{
    Pty_Pair pty;
    // A second opener of the slave shows when the bytes have reached the
    // driver; it stays open so that nothing but the port's open discards them.
    const int peek = ::open(pty.Slave().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(peek, 0);
    pty.Send("stale\n");
    ASSERT_TRUE(Eventually([&] {
        int count = 0;
        return ::ioctl(peek, FIONREAD, &count) == 0 && count == 6;
    }));

    TSerial_Port port;
    pty.Open_Port(port);
    EXPECT_FALSE(port.Data_Waiting());
    EXPECT_EQ(port.Read_Data(), "");

    pty.Send("fresh");
    EXPECT_EQ(port.Wait_For_Data(3000), Line_State::Data);
    EXPECT_EQ(port.Read_Data(), "fresh");
    ::close(peek);
}

struct Line_Case {
    int baud_rate;
    speed_t speed;
    int data_bits;
    tcflag_t size;
    Parity_Kind parity;
    int stop_bits;
    Flow_Control_Kind flow;
};

const auto Line_Cases = ::testing::Values(
    // The meter link and the data-transfer port.
    Line_Case{115200, B115200, 8, CS8, Parity_Kind::None, 1, Flow_Control_Kind::None},
    Line_Case{9600, B9600, 8, CS8, Parity_Kind::None, 1, Flow_Control_Kind::None},
    Line_Case{19200, B19200, 7, CS7, Parity_Kind::Even, 2, Flow_Control_Kind::Software},
    Line_Case{57600, B57600, 5, CS5, Parity_Kind::Odd, 1, Flow_Control_Kind::Hardware},
    Line_Case{300, B300, 6, CS6, Parity_Kind::None, 2, Flow_Control_Kind::None});

void Configure(TSerial_Port& port, const Line_Case& c)
{
    port.BaudRate = c.baud_rate;
    port.DataBits = c.data_bits;
    port.Parity = c.parity;
    port.StopBits = c.stop_bits;
    port.FlowControl = c.flow;
}

// What every line of the port has, whatever its settings.
void Expect_Raw_Line(const termios& tio)
{
    // Receiver on, modem status ignored, DTR dropped on close.
    EXPECT_EQ(tio.c_cflag & (CREAD | CLOCAL | HUPCL), tcflag_t(CREAD | CLOCAL | HUPCL));
    // No echo, no line editing, no signals, no translation either way.
    EXPECT_EQ(tio.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | IXANY), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
}

// A line as a terminal leaves it: cooked, echoing, translating, with
// settings unlike any of the cases.
termios Cooked_Line()
{
    termios tio{};
    tio.c_iflag = ICRNL | IXON | IXANY | BRKINT | ISTRIP;
    tio.c_oflag = OPOST | ONLCR;
    tio.c_cflag = CS7 | PARENB | PARODD | CSTOPB | CRTSCTS;
    tio.c_lflag = ECHO | ECHOE | ICANON | ISIG | IEXTEN;
    tio.c_cc[VMIN] = 1;
    ::cfsetspeed(&tio, B2400);
    return tio;
}

class Serial_Line_Settings : public ::testing::TestWithParam<Line_Case> {};

TEST_P(Serial_Line_Settings, Follow_The_Port_Fields)
{
    const Line_Case& c = GetParam();
    TSerial_Port port;
    Configure(port, c);
    termios tio = Cooked_Line();
    Set_Serial_Line(tio, port);

    Expect_Raw_Line(tio);
    EXPECT_EQ(::cfgetispeed(&tio), c.speed);
    EXPECT_EQ(::cfgetospeed(&tio), c.speed);
    EXPECT_EQ(tio.c_cflag & CSIZE, c.size);
    EXPECT_EQ((tio.c_cflag & PARENB) != 0, c.parity != Parity_Kind::None);
    EXPECT_EQ((tio.c_cflag & PARODD) != 0, c.parity == Parity_Kind::Odd);
    EXPECT_EQ((tio.c_iflag & INPCK) != 0, c.parity != Parity_Kind::None);
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.stop_bits == 2);
    EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.flow == Flow_Control_Kind::Hardware);
    EXPECT_EQ((tio.c_iflag & IXON) != 0, c.flow == Flow_Control_Kind::Software);
    EXPECT_EQ((tio.c_iflag & IXOFF) != 0, c.flow == Flow_Control_Kind::Software);
}

INSTANTIATE_TEST_SUITE_P(Lines, Serial_Line_Settings, Line_Cases);

TEST(Serial_Line_Settings_Edges, Unknown_Speed_Keeps_The_Drivers)
{
    TSerial_Port port;
    port.BaudRate = 12345;
    termios tio = Cooked_Line();
    Set_Serial_Line(tio, port);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B2400));
    Expect_Raw_Line(tio);
}

TEST(Serial_Line_Settings_Edges, Line_Mode_Lets_The_Driver_Assemble_Lines_And_Nothing_Else)
{
    TSerial_Port port;
    port.Line_Mode = true;
    termios tio = Cooked_Line();
    Set_Serial_Line(tio, port);
    EXPECT_NE(tio.c_lflag & ICANON, 0u);
    EXPECT_EQ(tio.c_lflag & (ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_iflag & ICRNL, 0u);
}

// Through a real open. A pseudo-terminal forces 8 data bits without parity
// whatever it is told, so only the rest of the line is looked at here.
class Serial_Port_Line : public ::testing::TestWithParam<Line_Case> {};

TEST_P(Serial_Port_Line, Settings_Reach_The_Driver)
{
    const Line_Case& c = GetParam();
    Pty_Pair pty;
    TSerial_Port port;
    port.Device = pty.Slave();
    Configure(port, c);
    port.Open();

    termios tio{};
    ASSERT_EQ(::tcgetattr(port.Handle(), &tio), 0);
    Expect_Raw_Line(tio);
    EXPECT_EQ(::cfgetispeed(&tio), c.speed);
    EXPECT_EQ(::cfgetospeed(&tio), c.speed);
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.stop_bits == 2);
    EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.flow == Flow_Control_Kind::Hardware);
    EXPECT_EQ((tio.c_iflag & IXON) != 0, c.flow == Flow_Control_Kind::Software);
}

INSTANTIATE_TEST_SUITE_P(Lines, Serial_Port_Line, Line_Cases);

// ---------------------------------------------------------------------------
// Reading

TEST(Serial_Port_Read, Everything_Held_Comes_As_One_Chunk)
{
    Pty_Pair pty;
    TSerial_Port port;
    pty.Open_Port(port);

    const std::string pieces[] = {"12345,4\r\n", "12346,4\r\n", "123"};
    std::string all;
    for (const std::string& piece : pieces) {
        pty.Send(piece);
        all += piece;
        ASSERT_TRUE(Eventually([&] { return Bytes_Held(port) == static_cast<int>(all.size()); }));
    }
    EXPECT_EQ(port.Read_Data(), all);
    EXPECT_EQ(port.Read_Data(), "");
}

TEST(Serial_Port_Read, Bytes_Come_Unchanged)
{
    Pty_Pair pty;
    TSerial_Port port;
    pty.Open_Port(port);

    // CR, LF, interrupt, end-of-file, XON, XOFF, erase, NUL and a high byte:
    // each would be changed or swallowed by a line that is not raw.
    const std::string bytes("\r\n\x03\x04\x11\x13\x7f\x00\xff 17,2\r", 14);
    pty.Send(bytes);
    ASSERT_TRUE(Eventually([&] { return Bytes_Held(port) == static_cast<int>(bytes.size()); }));
    EXPECT_EQ(port.Read_Data(), bytes);
}

TEST(Serial_Port_Read, Read_Of_A_Silent_Line_Returns_Nothing_At_Once)
{
    Pty_Pair pty;
    TSerial_Port port;
    pty.Open_Port(port);
    const auto start = Clock::now();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(port.Read_Data(), "");
    EXPECT_LT(Clock::now() - start, 1s);
}

TEST(Serial_Port_Read, Data_Waiting_Consumes_Nothing)
{
    Pty_Pair pty;
    TSerial_Port port;
    pty.Open_Port(port);
    EXPECT_FALSE(port.Data_Waiting());

    pty.Send("T");
    ASSERT_TRUE(Eventually([&] { return port.Data_Waiting(); }));
    EXPECT_TRUE(port.Data_Waiting());
    EXPECT_EQ(Bytes_Held(port), 1);
    EXPECT_EQ(port.Read_Data(), "T");
    EXPECT_FALSE(port.Data_Waiting());
}

TEST(Serial_Port_Read, Quiet_Line_Waits_The_Timeout)
{
    Pty_Pair pty;
    TSerial_Port port;
    pty.Open_Port(port);
    const auto start = Clock::now();
    EXPECT_EQ(port.Wait_For_Data(60), Line_State::Quiet);
    EXPECT_GE(Clock::now() - start, 55ms);
    EXPECT_EQ(port.Read_Data(), "");
}

// At 115200 bit/s a record comes a character every 87 us; the writer thread
// imitates that. The port promises a record whole when no two of its bytes
// come 20 ms or more apart and all come within 60 ms of the first. The port's
// read hands over every byte whose write has returned, so a split after byte
// k means the write of byte k + 1 ended more than 20 ms after the write of
// byte k began (or the last ended more than 60 ms after the first began).
// The writer times its own writes: every trial is judged, on a busy machine
// too, and a port that returned on the first byte fails.
TEST(Serial_Port_Read, Record_Trickling_In_Is_Read_Whole)
{
    constexpr auto Unfinished_Gap = 20ms;
    constexpr auto Settle_Limit = 60ms;
    Pty_Pair pty;
    TSerial_Port port;
    pty.Open_Port(port);

    const std::string record = "16384,4\r\n";
    int whole = 0;
    for (int trial = 0; trial < 12; ++trial) {
        std::vector<Clock::time_point> began(record.size());
        std::vector<Clock::time_point> ended(record.size());
        std::thread writer([&] {
            for (std::size_t i = 0; i < record.size(); ++i) {
                if (i > 0)
                    std::this_thread::sleep_until(began[i - 1] + 87us);
                began[i] = Clock::now();
                pty.Send(record.substr(i, 1));
                ended[i] = Clock::now();
            }
        });
        const Line_State state = port.Wait_For_Data(3000);
        const std::string chunk = port.Read_Data();
        writer.join();
        ASSERT_EQ(state, Line_State::Data);
        ASSERT_FALSE(chunk.empty());
        ASSERT_EQ(record.rfind(chunk, 0), 0u) << "trial " << trial << ": " << Escape_Text(chunk);
        if (chunk == record) {
            ++whole;
        } else {
            const std::size_t next = chunk.size();
            const bool late_byte = ended[next] - began[next - 1] > Unfinished_Gap;
            const bool late_record = ended.back() - began.front() > Settle_Limit;
            EXPECT_TRUE(late_byte || late_record)
                << "trial " << trial << " split after " << Escape_Text(chunk) << " though byte " << next
                << " was written within "
                << std::chrono::duration_cast<std::chrono::microseconds>(ended[next] - began[next - 1]).count()
                << " us of the one before";
        }
        // Whatever is left of a split record goes before the next trial.
        while (port.Wait_For_Data(0) == Line_State::Data)
            port.Read_Data();
    }
    std::cout << whole << " of 12 trials came whole\n";
}

// The start of the next record, come between the wait and the read, stays
// for the next wait: added to this chunk, it would leave the next one
// beginning in the middle of a record, a count that the meter never sent.
TEST(Serial_Port_Read, A_Waited_Record_Comes_Without_The_Start_Of_The_Next)
{
    Pty_Pair pty;
    TSerial_Port port;
    pty.Open_Port(port);
    pty.Send("19753,3\r\n");
    ASSERT_EQ(port.Wait_For_Data(3000), Line_State::Data);
    pty.Send("197");
    ASSERT_TRUE(Eventually([&] { return Bytes_Held(port) == 3; }));

    EXPECT_EQ(port.Read_Data(), "19753,3\r\n");
    pty.Send("54,3\r\n");
    ASSERT_EQ(port.Wait_For_Data(3000), Line_State::Data);
    EXPECT_EQ(port.Read_Data(), "19754,3\r\n");
}

TEST(Serial_Port_Read, Endless_Stream_Still_Ends_The_Wait)
{
    Pty_Pair pty;
    TSerial_Port port;
    pty.Open_Port(port);

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const auto end = Clock::now() + 5s;
        while (!stop && Clock::now() < end) {
            pty.Send("x");
            std::this_thread::sleep_for(200us);
        }
    });
    const auto start = Clock::now();
    const Line_State state = port.Wait_For_Data(10000);
    const auto waited = Clock::now() - start;
    stop = true;
    writer.join();
    EXPECT_EQ(state, Line_State::Data);
    // The line never goes quiet; the wait has to give up on quiet by itself,
    // long before the driver's buffer is full (about 800 ms at this pace).
    EXPECT_LT(waited, 400ms);
    EXPECT_FALSE(port.Read_Data().empty());
}

// ---------------------------------------------------------------------------
// Writing

TEST(Serial_Port_Write, Text_Reaches_The_Peer_Unchanged)
{
    Pty_Pair pty;
    TSerial_Port port;
    port.Device = pty.Slave();
    port.BaudRate = 9600;
    port.Open();

    const std::string record = "0.12346,-18.17,-5.16,-5.16,16000,4,2024-05-01 12:00:00\r\n";
    port.Write_Data(record);
    EXPECT_EQ(pty.Receive(record.size()), record);

    // LF is not turned into CR LF on the way out.
    port.Write_Data("a\nb");
    EXPECT_EQ(pty.Receive(3), "a\nb");

    std::string long_text(2000, 'z');
    long_text.back() = '\n';
    port.Write_Data(long_text);
    EXPECT_EQ(pty.Receive(long_text.size()), long_text);
}

// ---------------------------------------------------------------------------
// A device that goes away

TEST(Serial_Port_Gone, Hang_Up_Is_Not_Reported_By_Reads_And_Waits_End_Promptly)
{
    Pty_Pair pty;
    TSerial_Port port;
    pty.Open_Port(port);
    pty.Send("1,1\r\n");
    ASSERT_EQ(port.Wait_For_Data(3000), Line_State::Data);
    EXPECT_EQ(port.Read_Data(), "1,1\r\n");

    pty.Close_Master();

    EXPECT_NO_THROW(EXPECT_EQ(port.Read_Data(), ""));
    EXPECT_FALSE(port.Data_Waiting());
    EXPECT_NO_THROW(port.Write_Data("T"));
    EXPECT_TRUE(port.Active());

    // Each wait comes back at once rather than after its timeout, so a
    // caller that sleeps between waits is never stuck, nor spinning inside.
    const auto start = Clock::now();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(port.Wait_For_Data(2000), Line_State::Gone);
    EXPECT_LT(Clock::now() - start, 5s);

    const auto closing = Clock::now();
    port.Close();
    EXPECT_LT(Clock::now() - closing, 3s);
    EXPECT_FALSE(port.Active());
}

// ---------------------------------------------------------------------------
// Through the stand-in tools

class Stand_In : public ::testing::Test {
protected:
    Temporary_Directory directory_{"oscarel-serial"};
    std::string link_ = directory_ / "port";
};

TEST_F(Stand_In, Meter_Records_Arrive_One_Per_Chunk)
{
    auto meter = std::make_unique<Meter_Stand_In>(
        link_, std::vector<std::string>{"--rate", "20", "--fixed", "--count", "12345", "--range", "4"});
    TSerial_Port port;
    port.Device = link_;
    ASSERT_NO_THROW(port.Open());
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(port.Wait_For_Data(3000), Line_State::Data);
        EXPECT_EQ(port.Read_Data(), "12345,4\r\n");
    }
}

TEST_F(Stand_In, Meter_Records_Sent_At_Character_Pace_Are_Read_Whole)
{
    auto meter = std::make_unique<Meter_Stand_In>(
        link_,
        std::vector<std::string>{"--rate", "25", "--fixed", "--count", "-200", "--range", "3", "--byte-gap-us", "87"});
    TSerial_Port port;
    port.Device = link_;
    port.Open();

    // The first chunk may begin inside a record that was under way at the open.
    std::string chunk;
    while (chunk.size() < 2 || chunk.compare(chunk.size() - 2, 2, "\r\n") != 0) {
        ASSERT_EQ(port.Wait_For_Data(3000), Line_State::Data);
        chunk = port.Read_Data();
    }
    // The simulator runs as a separate process: on a busy machine it can be
    // held up for milliseconds in the middle of a record, which is a real gap
    // on the line and rightly ends the chunk. So only a share of whole
    // records is demanded here (the in-process test above judges every record
    // whose timing it could check); a port that returned on the first byte
    // would hardly ever give a whole one.
    std::string stream;
    int whole = 0;
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(port.Wait_For_Data(3000), Line_State::Data);
        chunk = port.Read_Data();
        stream += chunk;
        whole += chunk == "-200,3\r\n";
    }
    EXPECT_GE(whole, 3);
    // Split or not, no byte is lost or changed on the way.
    // A reader held up on a busy machine may find two records waiting; they
    // come as one chunk, so the stream can hold more than ten.
    std::string records;
    while (records.size() < stream.size())
        records += "-200,3\r\n";
    EXPECT_EQ(records.compare(0, stream.size(), stream), 0) << Escape_Text(stream);
}

TEST_F(Stand_In, Raw_Chunk_Of_Two_Records_Is_One_Read)
{
    auto meter = std::make_unique<Meter_Stand_In>(link_);
    meter->Command("silent");
    TSerial_Port port;
    port.Device = link_;
    port.Open();

    meter->Command("raw 12345,4\\r\\n12346,4\\r\\n");
    ASSERT_EQ(port.Wait_For_Data(3000), Line_State::Data);
    EXPECT_EQ(port.Read_Data(), "12345,4\r\n12346,4\r\n");
    EXPECT_EQ(port.Wait_For_Data(300), Line_State::Quiet);
}

TEST_F(Stand_In, Meter_Keeps_Going_When_Nobody_Reads)
{
    // At this rate the pseudo-terminal is full within a fraction of a second.
    auto meter = std::make_unique<Meter_Stand_In>(link_, std::vector<std::string>{"--rate", "10000", "--fixed"});
    {
        // Looks at the slave's input queue without reading it.
        const int looker = ::open(meter->Device().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(looker, 0);
        int held = 0;
        EXPECT_TRUE(Eventually([&] {
            ::ioctl(looker, FIONREAD, &held);
            return held >= Line_Discipline_Capacity;
        })) << "the pseudo-terminal held only "
            << held << " bytes";
        ::close(looker);
    }
    // Still answering, and sending the new count once there is room.
    meter->Command("count 7");

    TSerial_Port port;
    port.Device = link_;
    port.Open();
    ASSERT_TRUE(Eventually([&] {
        port.Wait_For_Data(100);
        const std::string chunk = port.Read_Data();
        return chunk.rfind("7,4\r\n", 0) == 0;
    }));
}

TEST_F(Stand_In, Reopen_Finds_A_Restarted_Meter)
{
    TSerial_Port port;
    port.Device = link_;
    {
        auto first = std::make_unique<Meter_Stand_In>(
            link_, std::vector<std::string>{"--rate", "20", "--fixed", "--count", "111"});
        port.Open();
        ASSERT_EQ(port.Wait_For_Data(3000), Line_State::Data);
        EXPECT_EQ(port.Read_Data(), "111,4\r\n");
        first->Command("quit");
        EXPECT_EQ(first->Process().Wait(5s).value_or(-1), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link_)));

    EXPECT_EQ(port.Wait_For_Data(3000), Line_State::Gone);
    EXPECT_EQ(port.Read_Data(), "");
    // Nothing to open while the meter is away; the port says so quietly.
    EXPECT_FALSE(port.Reopen());
    EXPECT_FALSE(port.Active());

    auto second =
        std::make_unique<Meter_Stand_In>(link_, std::vector<std::string>{"--rate", "20", "--fixed", "--count", "222"});
    ASSERT_TRUE(port.Reopen());
    ASSERT_EQ(port.Wait_For_Data(3000), Line_State::Data);
    EXPECT_EQ(port.Read_Data(), "222,4\r\n");
}

TEST_F(Stand_In, Meter_Ends_On_Terminate_And_Removes_Its_Link)
{
    auto meter = std::make_unique<Meter_Stand_In>(link_);
    ASSERT_TRUE(std::filesystem::is_symlink(link_));
    TSerial_Port port;
    port.Device = link_;
    port.Open();
    meter->Process().Terminate();
    EXPECT_EQ(meter->Process().Wait(0ms).value_or(-1), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link_)));
    EXPECT_EQ(port.Wait_For_Data(3000), Line_State::Gone);
}

TEST_F(Stand_In, Transfer_Peer_Asks_And_Receives_A_Record)
{
    Peer_Stand_In peer(link_);
    TSerial_Port port;
    port.Device = link_;
    port.BaudRate = 9600;
    port.Open();

    ASSERT_EQ(peer.Send("T"), 1u);
    ASSERT_TRUE(Eventually([&] { return port.Data_Waiting(); }));
    EXPECT_EQ(port.Read_Data(), "T");

    const std::string record = "0.12346,-18.17,-5.16,-5.16,16000,4,2024-05-01 12:00:00\r\n";
    port.Write_Data(record);
    const std::string received = peer.Next_Line(5s);
    EXPECT_EQ(received, record);

    // A burst from the peer is still handed over whole by one read.
    ASSERT_EQ(peer.Flood(3000), 3000u);
    ASSERT_TRUE(Eventually([&] { return Bytes_Held(port) == 3000; }));
    const std::string burst = port.Read_Data();
    EXPECT_EQ(burst.size(), 3000u);
    EXPECT_EQ(burst.find('T'), std::string::npos);
}

}  // namespace
