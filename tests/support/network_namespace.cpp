/*
 * Builds a network namespace with the ip tool and runs daemons and commands in it, while the test
 * process itself stays outside. Inside puts the namespace's prefix before a command, and the
 * set-up, Run and the daemons all go through it; Socket is the other way in, moving the calling
 * thread over for a moment. The daemon starters return only once the daemon has shown that it is
 * up, and throw if it does not. The namespace's name and the folder with the bus socket are shared
 * by all of these.
 */
#include "tests/support/network_namespace.h"

#include "tests/support/file_contents.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {

// For set-up steps that later ones rest on. The message quotes the first two words, so a command
// needs at least two.
void Must(const std::vector<std::string>& command)
{
    int status = -1;
    const std::string output = Run_Command(command, &status);
    if (status != 0)
        throw std::runtime_error("\"" + command[0] + " " + command[1] + " ...\" failed: " + output);
}

}  // namespace

Network_Namespace::Network_Namespace(const std::string& purpose, bool with_lan)
    : name_("oscarel-" + purpose + "-" + std::to_string(getpid())),
      folder_("oscarel-" + purpose)
{
    // A namespace of this name can be left from an earlier process with the same id, and adding it
    // again would fail. Usually there is none, so the exit status is ignored.
    Run_Command({"ip", "netns", "delete", name_});
    Must({"ip", "netns", "add", name_});
    Must(Inside({"ip", "link", "set", "lo", "up"}));
    // The two ends of a veth pair act as two hosts on one wire; both must be up before either
    // carries traffic.
    if (with_lan) {
        // 198.18.0.0/15 is kept for benchmarks of networks: no real host has it.
        Must(Inside({"ip", "link", "add", "bench0", "type", "veth", "peer", "name", "bench1"}));
        Must(Inside(
            {"ip", "address", "add", std::string(Lan_Address) + "/24", "broadcast", "198.18.0.255", "dev", "bench0"}));
        Must(Inside({"ip", "address", "add", "198.18.0.2/24", "broadcast", "198.18.0.255", "dev", "bench1"}));
        Must(Inside({"ip", "link", "set", "bench0", "up"}));
        Must(Inside({"ip", "link", "set", "bench1", "up"}));
    }
}

Network_Namespace::~Network_Namespace()
{
    // The daemons go before the namespace's name does, and avahi before the bus it talks to. Left
    // to the members' own destruction, they would end only after this body had deleted the name.
    avahi_.reset();
    bus_.reset();
    rpcbind_.reset();
    Run_Command({"ip", "netns", "delete", name_});
}

std::vector<std::string> Network_Namespace::Inside(std::vector<std::string> command) const
{
    // The D-Bus variable is set for every command, even before Start_Avahi, so nothing run here
    // reaches the machine's system bus by default.
    command.insert(command.begin(),
                   {"ip", "netns", "exec", name_, "env", "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (folder_ / "bus")});
    return command;
}

std::string Network_Namespace::Run(const std::vector<std::string>& command, int* exit_status) const
{
    return Run_Command(Inside(command), exit_status);
}

void Network_Namespace::Start_Rpcbind()
{
    // rpcbind keeps its socket and lock under /run: a /run of its own keeps
    // them from the machine's.
    rpcbind_ = std::make_unique<Child_Process>(
        Inside({"unshare", "--mount", "sh", "-c", "mount -t tmpfs none /run && exec rpcbind -f 2>&1"}));
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // A started process may not yet be listening, so rpcinfo is asked until its list names the
    // portmapper.
    while (Run({"rpcinfo", "-p", "127.0.0.1"}).find("portmapper") == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("rpcbind never answered in the namespace");
        std::this_thread::sleep_for(50ms);
    }
}

// A socket belongs for life to the namespace it was made in, so the thread can go back at once and
// use it from outside. The caller owns the descriptor and must close it.
int Network_Namespace::Socket(int domain, int type) const
{
    // setns moves only the calling thread, so the way back is taken from thread-self, and opened
    // before leaving. If either open fails, the thread does not move at all.
    const int own = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int theirs = open(("/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
    int fd = -1;
    if (own >= 0 && theirs >= 0 && setns(theirs, CLONE_NEWNET) == 0) {
        fd = socket(domain, type | SOCK_CLOEXEC, 0);
        setns(own, CLONE_NEWNET);
    }
    if (own >= 0)
        close(own);
    if (theirs >= 0)
        close(theirs);
    if (fd < 0)
        throw std::runtime_error("no socket in the namespace " + name_);
    return fd;
}

// Needs a namespace made with `with_lan`, since avahi is confined to bench0. The bus comes first
// because avahi registers on it.
void Network_Namespace::Start_Avahi()
{
    // The listening path must be the one Inside puts into DBUS_SYSTEM_BUS_ADDRESS, or clients
    // would not find this bus.
    Write_File(folder_ / "bus.conf",
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>system</type><listen>unix:path=" +
                   folder_ / "bus" +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
                   "<allow own=\"*\"/><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                   "</policy></busconfig>\n");
    Write_File(folder_ / "avahi.conf",
               "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=bench0\nenable-dbus=yes\n"
               "[wide-area]\nenable-wide-area=no\n"
               "[publish]\npublish-hinfo=no\npublish-workstation=no\n");
    // The word after the script becomes the shell's $0, which passes the path without quoting it
    // into the script. exec puts the daemon in the shell's place, so no shell stays between it and
    // the Child_Process.
    bus_ = std::make_unique<Child_Process>(
        Inside({"sh", "-c", "exec dbus-daemon --nofork --config-file=\"$0\" 2>&1", folder_ / "bus.conf"}));
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!std::filesystem::exists(folder_ / "bus")) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the namespace's D-Bus never made its socket");
        std::this_thread::sleep_for(20ms);
    }
    // avahi-daemon keeps its pid file and socket under /run: a /run of its own.
    avahi_ = std::make_unique<Child_Process>(
        Inside({"unshare", "--mount", "sh", "-c",
                "mount -t tmpfs none /run && exec avahi-daemon --no-drop-root --no-chroot --no-rlimits -f \"$0\" 2>&1",
                folder_ / "avahi.conf"}));
    // The daemon's log reaches this pipe through 2>&1. The 20 s apply to each line anew, not to
    // the whole start.
    for (;;) {
        const auto line = avahi_->Read_Line(20s);
        if (!line)
            throw std::runtime_error("avahi-daemon never finished starting in the namespace");
        if (line->find("Server startup complete") != std::string::npos)
            return;
    }
}

int Network_Namespace::Connect_Loopback(int port) const
{
    const int fd = Socket(AF_INET, SOCK_STREAM);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Set before connecting, so it already holds for the caller's first read. The caller closes
    // the returned descriptor; on failure it is closed here.
    const timeval patience{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        throw std::runtime_error("cannot connect to port " + std::to_string(port) + " in " + name_);
    }
    return fd;
}
