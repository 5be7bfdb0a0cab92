/*
 * Runs PyVISA in a child Python process and talks to it in lines: each command written to the
 * child is followed by one answer line read back. Commands and answers pair up by order alone, so
 * the constructor takes the "ready" line first and each later call reads exactly one line. The
 * free functions below it are plain loopback sockets; the descriptors they return belong to the
 * caller, who closes them.
 */
#include "tests/support/visa_client.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

Visa_Client::Visa_Client(int port, const std::string& termination, Visa_Timeout timeout)
    : Visa_Client("TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET", termination, {}, timeout)
{
}

namespace {

// The prefix is taken by value and becomes the front of the command. With an empty prefix Python
// is itself the program started; otherwise the prefix's program is, with Python and its arguments
// after it.
std::vector<std::string> Client_Command(const std::string& resource, const std::string& termination,
                                        std::vector<std::string> prefix, Visa_Timeout timeout)
{
    prefix.insert(prefix.end(),
                  {"/usr/bin/python3", OSCAREL_VISA_CLIENT, resource, termination,
                   timeout == Visa_Timeout::Long ? "long" : "default"});
    return prefix;
}

}  // namespace

Visa_Client::Visa_Client(const std::string& resource, const std::string& termination,
                         const std::vector<std::string>& prefix, Visa_Timeout timeout)
    : process_(Client_Command(resource, termination, prefix, timeout))
{
    // Were "ready" left unread, the first Query would return it as its answer.
    if (Answer("the client's connection") != "ready")
        throw std::runtime_error("PyVISA did not open " + resource);
}

std::string Visa_Client::Query(const std::string& line)
{
    process_.Write_Line(line);
    return Answer("the answer to " + line);
}

void Visa_Client::Write(const std::string& line)
{
    process_.Write_Line("write " + line);
    if (Answer("the write of " + line) != "written")
        throw std::runtime_error("PyVISA did not write " + line);
}

std::string Visa_Client::Read()
{
    process_.Write_Line("read");
    return Answer("an answer line");
}

std::string Visa_Client::Answer(const std::string& awaited)
{
    // PyVISA's own timeout is 8 s; its start takes a while on a loaded machine.
    const auto line = process_.Read_Line(30s);
    // Silence throws, while a "timeout" line is an ordinary answer that Query and Read hand back.
    if (!line)
        throw std::runtime_error("PyVISA never printed " + awaited);
    return *line;
}

int Free_Loopback_Port()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    // The port stays 0 from the zeroed address, so bind picks a free one and getsockname tells
    // which.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("no free loopback port");
    }
    close(fd);
    return ntohs(address.sin_port);
}

int Connect_To_Loopback(int port, int receive_buffer)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // This comes before connect because TCP settles its window scaling in the handshake.
    if (receive_buffer != 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
    }
    return fd;
}

int Connection_That_Sent(int port, const std::string& bytes, int receive_buffer)
{
    const int fd = Connect_To_Loopback(port, receive_buffer);
    // With MSG_NOSIGNAL a peer that has already closed gives an error here instead of a SIGPIPE
    // that would end the test process.
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    return fd;
}
