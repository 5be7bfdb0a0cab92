#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

// The meter and the computer at the far end of the transfer port, each one of
// our tools on a pseudo-terminal linked at a path the test chooses. Every
// command waits for the tool's answer, so what it does has happened when the
// call returns; a missing or refused answer throws std::runtime_error saying
// what was awaited.

constexpr std::chrono::seconds Stand_In_Answer_Limit{5};

// One tool process and the answers on its standard output.
class Stand_In_Tool {
public:
    // A relative link path is taken inside the current directory.
    Stand_In_Tool(const std::string& name, const std::string& program, const std::string& link,
                  const std::vector<std::string>& options);
    const std::string& Path() const { return path_; }
    // The pseudo-terminal device behind the link.
    std::string Device() const;
    // Ends the tool; its link goes with it.
    void Stop() { process_.reset(); }
    // For tests of the tool's own process: how it ends.
    Child_Process& Process() { return *process_; }

protected:
    // Writes the command and returns the first answer line that begins with
    // the prefix; an "error" line or no answer within the limit throws.
    std::string Command_Answered_By(const std::string& line, const std::string& prefix,
                                    std::chrono::milliseconds limit = Stand_In_Answer_Limit);
    void Write(const std::string& line) { process_->Write_Line(line); }
    // Takes what the tool has printed by now, without waiting; true when an
    // answer with the prefix was among it (it is then consumed).
    bool Answer_Arrived(const std::string& prefix);
    // Reads the tool's output for at most the time, until enough() holds.
    void Gather_For(std::chrono::milliseconds time, const std::function<bool()>& enough);
    // Unescaped bytes of "recv" lines gathered while reading answers.
    std::string received_;

private:
    bool Take(const std::string& line, const std::string& prefix, const std::string& awaited);
    std::string name_;
    std::string path_;
    std::unique_ptr<Child_Process> process_;
};

// oscarel-meter-sim.
class Meter_Stand_In : public Stand_In_Tool {
public:
    explicit Meter_Stand_In(const std::string& link, const std::vector<std::string>& options = {});
    // A command of the simulator ("count 1000", "raw ..."); returns its answer.
    std::string Command(const std::string& line);
    // How many records the simulator has sent so far, read or not.
    long long Records_Sent();
    // Lets one more record through (a program that has just opened the port
    // takes nothing before its first line end), stops the records and
    // returns once the program on the port has read every byte sent.
    void Quiet(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The same in two halves, for a test whose own thread does the reading:
    // ask, then look (without waiting) until the answer has come.
    void Start_Quiet();
    bool Has_Gone_Quiet();

private:
    // Records go out unless silent or quiet was asked for.
    bool sending_ = true;
};

// oscarel-transfer-peer.
class Peer_Stand_In : public Stand_In_Tool {
public:
    explicit Peer_Stand_In(const std::string& link);
    ~Peer_Stand_In();
    // Sends the bytes at once, as one chunk (escapes as the tool reads them);
    // returns how many the port took.
    std::size_t Send(const std::string& escaped_text);
    // Sends that many bytes of junk; returns how many the port took.
    std::size_t Flood(std::size_t bytes);
    // Everything received so far, without waiting.
    std::string Received();
    // Everything received until a CR LF ended it; what was received so far
    // when the time is up.
    std::string Next_Line(std::chrono::milliseconds timeout);
    // Whatever else arrives within the time.
    std::string Received_Within(std::chrono::milliseconds time);
    // Whether the program on the port has read every byte sent, by now;
    // looks without waiting, for a test whose own thread does the reading.
    bool Everything_Sent_Was_Read();

private:
    // The device opened by the test itself, only to look at its input queue.
    int looker_ = -1;
    std::size_t Bytes_Taken(const std::string& answer) const;
};
