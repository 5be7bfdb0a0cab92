#include "measure/core/serial_line.h"

#include "measure/core/serial_port.h"

namespace {

bool Speed_Code(int baud_rate, speed_t& code)
{
    struct Entry {
        int rate;
        speed_t code;
    };
    static constexpr Entry table[] = {
        {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
        {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
        {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
        {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
        {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
    };
    for (const auto& e : table) {
        if (e.rate == baud_rate) {
            code = e.code;
            return true;
        }
    }
    return false;
}

tcflag_t Size_Flag(int data_bits)
{
    switch (data_bits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

}  // namespace

void Set_Serial_Line(termios& line, const TSerial_Port& port)
{
    ::cfmakeraw(&line);
    line.c_cflag |= CREAD | CLOCAL | HUPCL;

    line.c_cflag &= ~CSIZE;
    line.c_cflag |= Size_Flag(port.DataBits);

    line.c_cflag &= ~(PARENB | PARODD);
    line.c_iflag &= ~(INPCK | IGNPAR);
    if (port.Parity != Parity_Kind::None) {
        line.c_cflag |= PARENB;
        if (port.Parity == Parity_Kind::Odd)
            line.c_cflag |= PARODD;
        // A character received with a parity or framing error is dropped,
        // not handed on: such errors are never reported to the reader.
        line.c_iflag |= INPCK | IGNPAR;
    }

    if (port.StopBits == 2)
        line.c_cflag |= CSTOPB;
    else
        line.c_cflag &= ~CSTOPB;

    line.c_cflag &= ~CRTSCTS;
    line.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (port.FlowControl == Flow_Control_Kind::Hardware)
        line.c_cflag |= CRTSCTS;
    else if (port.FlowControl == Flow_Control_Kind::Software)
        line.c_iflag |= IXON | IXOFF;

    // Line mode lets the driver assemble lines; nothing else of raw transfer
    // changes (no echo, no CR/LF translation).
    if (port.Line_Mode)
        line.c_lflag |= ICANON;

    // Reads never wait: whatever has arrived, possibly nothing.
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;

    speed_t speed = B0;
    if (Speed_Code(port.BaudRate, speed))
        ::cfsetspeed(&line, speed);
}
