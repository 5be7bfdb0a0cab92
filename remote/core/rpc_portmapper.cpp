/*
 * Makes one RPC mapping findable on port 111. Start sends the null call to this machine's
 * portmapper: an answer leads to Register, which clears a dead entry, sets ours and prepares the
 * withdrawal for signals; silence leads to Serve_Own, which serves TCP through Rpc_Stream_Server
 * and datagrams on a thread, both answered by Portmapper_Answer. The withdrawal data is shared by
 * Register, Withdraw and the signal handler, and whoever swaps out the socket first is the one to
 * use it.
 */
#include "remote/core/rpc_portmapper.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include "app/core/number_text.h"
#include "remote/core/service_priority.h"

namespace {

// The portmapper's procedure numbers as they stand in a call; the two constants below are IP
// protocol numbers, as a mapping carries them.
enum Procedure : std::uint32_t { Null = 0, Set = 1, Unset = 2, Get_Port = 3, Dump = 4 };
constexpr std::uint32_t Tcp = 6;
constexpr std::uint32_t Udp = 17;
// Bounds a TCP record and sizes the datagram buffer.
constexpr std::size_t Longest_Call = 1024;

// The UNSET datagram for rpcbind, made while the program runs so that a
// signal handler only has to send it.
char withdrawal[128];
// Register fills the bytes, then the size, and the socket last, so a handler that finds a socket
// of 0 or more also finds the datagram complete.
std::atomic<std::size_t> withdrawal_size{0};
std::atomic<int> withdrawal_socket{-1};

sockaddr_in Loopback_Portmapper()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(Rpc_Portmapper::Port);
    return address;
}

// With the default action restored, the raised signal ends the process, and its parent sees it
// ended by that signal.
void Withdraw_And_End(int signal_number)
{
    Withdraw_Rpc_Registrations();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// One call to the portmapper on this machine's port 111 over TCP; its
// results, or nothing when none answers.
std::optional<std::string> Ask_Portmapper(std::uint32_t procedure, const std::string& arguments)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback_Portmapper();
    // Five seconds for each send and receive, and on Linux for the connect too, so a silent
    // portmapper cannot hold up Start for good.
    const timeval patience{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return std::nullopt;
    }
    // The procedure goes into the top byte, so calls of different kinds from one process differ:
    // process 0x1234 asking Get_Port (3) sends 0x03001234.
    const std::uint32_t xid = static_cast<std::uint32_t>(getpid()) ^ (procedure << 24);
    std::optional<std::string> results;
    if (Send_All(fd,
                 Record_Marked(
                     Rpc_Call_Message(xid, Rpc_Portmapper::Program, Rpc_Portmapper::Version, procedure, arguments)))) {
        Record_Reader records(std::size_t{64} * 1024);
        char chunk[4096];
        std::string reply;
        for (;;) {
            const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            // A close, an error and a timeout all end here with no results.
            if (n <= 0)
                break;
            records.Feed(chunk, static_cast<std::size_t>(n));
            if (records.Next(reply) == Record_Reader::Outcome::Message) {
                // The null call has no results, so its success is an empty string; Start therefore
                // tests the optional and not its content.
                if (Xdr_Reader reader; Parse_Rpc_Reply(reply, xid, reader))
                    results = std::string(reader.Rest());
                break;
            }
        }
    }
    close(fd);
    return results;
}

// The 16 bytes that Set, Unset and Get_Port all take. Get_Port ignores the port, and Unset the
// protocol and the port, so callers pass 0 there.
std::string Mapping_Arguments(const Rpc_Mapping& mapping, std::uint32_t protocol, std::uint32_t port)
{
    return Xdr_Writer().U32(mapping.program).U32(mapping.version).U32(protocol).U32(port).Bytes();
}

// Connecting is enough to tell; no RPC call is sent.
bool Port_Listens(std::uint32_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback_Portmapper();
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool listens = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return listens;
}

}  // namespace

std::string Portmapper_Answer(const Rpc_Call& call, const Rpc_Mapping& mapping)
{
    if (call.program != Rpc_Portmapper::Program)
        return Rpc_Reply(call.xid, Rpc_Accept::Program_Unavailable);
    if (call.version != Rpc_Portmapper::Version)
        return Rpc_Program_Mismatch(call.xid, Rpc_Portmapper::Version);
    // A copy, because reading moves the reader on and `call` is const.
    Xdr_Reader arguments = call.arguments;
    Xdr_Writer results;
    switch (call.procedure) {
    case Null:
        break;
    case Set:
    case Unset:
        // The table is this program's alone.
        results.U32(0);
        break;
    case Get_Port: {
        const std::uint32_t program = arguments.U32();
        const std::uint32_t version = arguments.U32();
        const std::uint32_t protocol = arguments.U32();
        // The port is not used, but it is read so that the Ok() check below covers all four words.
        arguments.U32();
        std::uint32_t port = 0;
        // Port 0 means not registered: our program asked for on UDP (17) gets 0, on TCP (6) its
        // port.
        if (program == mapping.program && version == mapping.version && protocol == Tcp)
            port = mapping.port;
        else if (program == Rpc_Portmapper::Program && version == Rpc_Portmapper::Version)
            port = Rpc_Portmapper::Port;
        results.U32(port);
        break;
    }
    case Dump:
        // A 1 goes before each entry and a 0 ends the list: three entries of 20 bytes and the end
        // make 64 bytes.
        for (const std::uint32_t protocol : {Tcp, Udp})
            results.U32(1)
                .U32(Rpc_Portmapper::Program)
                .U32(Rpc_Portmapper::Version)
                .U32(protocol)
                .U32(Rpc_Portmapper::Port);
        results.U32(1).U32(mapping.program).U32(mapping.version).U32(Tcp).U32(mapping.port);
        results.U32(0);
        break;
    default:
        return Rpc_Reply(call.xid, Rpc_Accept::Procedure_Unavailable);
    }
    // Checked after the switch, so results made from arguments that could not be read are dropped.
    if (!arguments.Ok())
        return Rpc_Reply(call.xid, Rpc_Accept::Garbage_Arguments);
    return Rpc_Reply(call.xid, Rpc_Accept::Success, results.Bytes());
}

void Withdraw_Rpc_Registrations()
{
    // The exchange hands the socket to one caller; a second call finds -1 and sends nothing.
    const int fd = withdrawal_socket.exchange(-1);
    if (fd < 0)
        return;
    const sockaddr_in address = Loopback_Portmapper();
    (void)!sendto(fd, withdrawal, withdrawal_size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                  sizeof address);
}

Rpc_Portmapper::Rpc_Portmapper(std::function<void(const std::string&)> say) : say_(std::move(say)) {}

Rpc_Portmapper::~Rpc_Portmapper()
{
    Withdraw();
    stream_.reset();
    if (datagram_thread_.joinable()) {
        // The shutdown ends the recvfrom that the thread blocks in. The socket is closed only
        // after the join, so the thread cannot use a descriptor number that has been given out
        // again.
        shutdown(datagrams_, SHUT_RDWR);
        datagram_thread_.join();
    }
    if (datagrams_ >= 0)
        close(datagrams_);
}

bool Rpc_Portmapper::Start(const std::string& host, const Rpc_Mapping& mapping, std::string& error)
{
    // Set before a thread starts, since both ways of answering read it without a lock.
    mapping_ = mapping;
    if (Ask_Portmapper(Null, {}))
        return Register(error);
    return Serve_Own(host, error);
}

bool Rpc_Portmapper::Register(std::string& error)
{
    const auto held = Ask_Portmapper(Get_Port, Mapping_Arguments(mapping_, Tcp, 0));
    // One XDR word is 4 bytes. If the port it names still accepts connections, another program is
    // using the entry, and replacing it would take that program's clients away.
    if (held && held->size() == 4) {
        const std::uint32_t port = Xdr_Reader(*held).U32();
        if (port != 0 && Port_Listens(port)) {
            error = "the portmapper on port 111 already names another VXI-11 instrument on this machine (port " +
                Format_Integer(static_cast<long long>(port)) + ")";
            return false;
        }
        // An entry whose port no longer listens is removed first, because a portmapper refuses Set
        // while the same program, version and protocol are mapped.
        if (port != 0)
            Ask_Portmapper(Unset, Mapping_Arguments(mapping_, 0, 0));
    }
    const auto set = Ask_Portmapper(Set, Mapping_Arguments(mapping_, Tcp, mapping_.port));
    // Set answers with a boolean word, where 0 is a refusal.
    if (!set || set->size() != 4 || Xdr_Reader(*set).U32() == 0) {
        error = "the portmapper on port 111 did not take the registration (is it rpcbind, and may this user "
                "register?)";
        return false;
    }
    registered_ = true;
    how_ = "registered with rpcbind";
    const std::string unset = Rpc_Call_Message(0x0607AF00U ^ static_cast<std::uint32_t>(getpid()), Program, Version,
                                               Unset, Mapping_Arguments(mapping_, 0, 0));
    std::copy_n(unset.data(), std::min(unset.size(), sizeof withdrawal), withdrawal);
    withdrawal_size = std::min(unset.size(), sizeof withdrawal);
    withdrawal_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // A process that a signal ends without unwinding takes its registration
    // back first, unless it takes the signal itself.
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        sigaction(signal_number, nullptr, &current);
        // An ignored signal is left alone too: under nohup, SIGHUP is SIG_IGN and stays so.
        if (current.sa_handler == SIG_DFL)
            std::signal(signal_number, Withdraw_And_End);
    }
    return true;
}

void Rpc_Portmapper::Withdraw()
{
    if (!registered_)
        return;
    // Cleared first, so the destructor's call after an explicit one does nothing.
    registered_ = false;
    // Disarms the signal handler before the call over TCP below, which waits for rpcbind's answer.
    const int fd = withdrawal_socket.exchange(-1);
    if (fd >= 0)
        close(fd);
    Ask_Portmapper(Unset, Mapping_Arguments(mapping_, 0, 0));
}

bool Rpc_Portmapper::Serve_Own(const std::string& host, std::string& error)
{
    const auto answer = [this](const Rpc_Call& call) { return Portmapper_Answer(call, mapping_); };
    struct Connection : Rpc_Connection {
        explicit Connection(std::function<std::string(const Rpc_Call&)> answer) : answer_(std::move(answer)) {}
        std::optional<std::string> Answer(const Rpc_Call& call) override { return answer_(call); }
        std::function<std::string(const Rpc_Call&)> answer_;
    };
    stream_ = std::make_unique<Rpc_Stream_Server>(
        "portmapper", Longest_Call, [answer](const std::string&) { return std::make_unique<Connection>(answer); },
        say_);
    // Broadcasts come to the wildcard address alone.
    const bool loopback = host == "127.0.0.1" || host == "localhost" || host == "::1";
    const std::string datagram_host = loopback ? "127.0.0.1" : "0.0.0.0";
    std::string bound;
    datagrams_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback_Portmapper();
    inet_pton(AF_INET, datagram_host.c_str(), &address.sin_addr);
    const int yes = 1;
    setsockopt(datagrams_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const bool datagrams_bound = bind(datagrams_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // Kept at once, because starting the stream server may change errno.
    const int bind_error = errno;
    if (!datagrams_bound || !stream_->Start({host, "111"}, error)) {
        // The stream server reports its failure only as text; "ermission" matches with a capital
        // or a small first letter.
        const bool forbidden = !datagrams_bound ? bind_error == EACCES : error.find("ermission") != std::string::npos;
        error = forbidden ? "no rpcbind runs, and this program may not serve port 111 itself: start rpcbind "
                            "(systemctl start rpcbind), or give the program the right to bind port 111 "
                            "(setcap cap_net_bind_service=+ep, or run it as root)"
                          : "no rpcbind answers, and port 111 is taken: " +
                std::string(std::strerror(datagrams_bound ? EADDRINUSE : bind_error));
        // datagrams_ stays open until the destructor closes it.
        stream_.reset();
        return false;
    }
    how_ = "its own portmapper on port 111";
    // Started last, once both sockets are bound, so the failure path has no thread to join.
    datagram_thread_ = std::thread([this] { Serve_Datagrams(); });
    return true;
}

void Rpc_Portmapper::Serve_Datagrams()
{
    Serve_Below_The_Meter();
    char message[Longest_Call];
    for (;;) {
        // Set anew each round, since recvfrom overwrites the length with the size of the sender's
        // address.
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const ssize_t n = recvfrom(datagrams_, message, sizeof message, 0, reinterpret_cast<sockaddr*>(&peer), &length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        Rpc_Call call;
        // A datagram is one whole message without a record mark; what is not a call gets no
        // answer.
        if (Parse_Rpc_Call(std::string_view(message, static_cast<std::size_t>(n)), call) != Rpc_Parse::Call)
            continue;
        const std::string reply = Portmapper_Answer(call, mapping_);
        // Sent from the same socket, so the reply comes from port 111, where the client asked.
        sendto(datagrams_, reply.data(), reply.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&peer), length);
    }
}
