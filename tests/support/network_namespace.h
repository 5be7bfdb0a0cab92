#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temporary_directory.h"

// A network namespace of the test's own, named after the test process, so
// that port 111, rpcbind and broadcasts never meet the machine's own or
// another run's. Its loopback is up; with `with_lan` it also has a pair of
// linked interfaces with addresses and a broadcast address of their own.
// What runs inside finds the system D-Bus in a folder of the namespace's
// own, where only Start_Avahi puts one.
class Network_Namespace {
public:
    explicit Network_Namespace(const std::string& purpose, bool with_lan = false);
    ~Network_Namespace();
    Network_Namespace(const Network_Namespace&) = delete;
    Network_Namespace& operator=(const Network_Namespace&) = delete;

    // A command run inside it: Run({"rpcinfo", "-p", "127.0.0.1"}).
    std::vector<std::string> Inside(std::vector<std::string> command) const;
    std::string Run(const std::vector<std::string>& command, int* exit_status = nullptr) const;
    // rpcbind inside it, with a /run of its own; until the namespace goes.
    void Start_Rpcbind();
    // A socket of the namespace's, made from this process.
    int Socket(int domain, int type) const;
    // A TCP connection to its 127.0.0.1:`port`, whose reads give up after
    // 20 s.
    int Connect_Loopback(int port) const;
    // A D-Bus of its own and avahi-daemon on the first LAN interface;
    // until the namespace goes.
    void Start_Avahi();
    // The address of the first LAN interface.
    static constexpr const char* Lan_Address = "198.18.0.1";

private:
    std::string name_;
    Temporary_Directory folder_;
    std::unique_ptr<Child_Process> rpcbind_;
    std::unique_ptr<Child_Process> bus_;
    std::unique_ptr<Child_Process> avahi_;
};
