#pragma once

#include <string>
#include <vector>

#include "tests/support/child_process.h"

// How long PyVISA waits for an answer: 8 s, or its own default (2 s) as a
// sequencer that never set it has.
enum class Visa_Timeout { Long, Pyvisa_Default };

// PyVISA talking to a SCPI server on this machine, as a test sequencer does
// (tests/scpi/visa_client.py). Each call waits for the client's answer.
class Visa_Client {
public:
    // `termination`: "lf" or "crlf", what PyVISA ends each write with.
    Visa_Client(int port, const std::string& termination, Visa_Timeout timeout = Visa_Timeout::Long);
    // `resource` as "TCPIP0::127.0.0.1::INSTR", run by the command `prefix`
    // names (a network namespace's, say).
    Visa_Client(const std::string& resource, const std::string& termination,
                const std::vector<std::string>& prefix = {}, Visa_Timeout timeout = Visa_Timeout::Long);
    // The answer line, or "timeout" when the server gave none.
    std::string Query(const std::string& line);
    void Write(const std::string& line);
    // The answer to what was written before.
    std::string Read();

private:
    std::string Answer(const std::string& awaited);
    Child_Process process_;
};

// A TCP port on the loopback that nothing listens on just now.
int Free_Loopback_Port();

// A TCP connection to the port on the loopback, its descriptor; throws
// std::runtime_error when it cannot be made. `receive_buffer`, when not 0,
// is the socket's receive buffer, set before the connection.
int Connect_To_Loopback(int port, int receive_buffer = 0);
// The same connection with the bytes sent on it and nothing after.
int Connection_That_Sent(int port, const std::string& bytes, int receive_buffer = 0);
