// A client that asks one query over and over, each after the last answer, as
// a test sequencer's loop does; prints the queries answered per second.
//   scpi_poll PORT QUERY COUNT      COUNT queries, then the rate
//   scpi_poll PORT QUERY 0          until killed, printing nothing
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fputs("usage: scpi_poll PORT QUERY COUNT\n", stderr);
        return 2;
    }
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[1])));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("scpi_poll");
        return 1;
    }
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    const std::string query = std::string(argv[2]) + "\n";
    const long count = std::atol(argv[3]);
    const auto start = std::chrono::steady_clock::now();
    std::string pending;
    char chunk[4096];
    for (long done = 0; count == 0 || done < count; ++done) {
        if (send(fd, query.data(), query.size(), MSG_NOSIGNAL) < 0)
            return 1;
        while (pending.find('\n') == std::string::npos) {
            const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                std::fprintf(stderr, "scpi_poll: no answer to %s", query.c_str());
                return 1;
            }
            pending.append(chunk, static_cast<std::size_t>(n));
        }
        pending.erase(0, pending.find('\n') + 1);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.0f\n", static_cast<double>(count) / took.count());
    return 0;
}
