/*
 * Runs two helper tools as child processes and talks to them over line-based text. Each
 * constructor starts its tool with a link path in the given directory and returns only after a
 * "ready " line. Commands then block until the tool answers, and a refusal or silence becomes an
 * exception. What the peer reports as "recv " lines is unescaped into one buffer, which both
 * reading methods drain.
 */
#include "tests/binary/stand_ins.h"

#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "tools/escaped_text.h"

namespace {

using namespace std::chrono_literals;

void Wait_For_Ready(Child_Process& process, const std::string& what)
{
    const auto line = process.Read_Line(10s);
    if (!line || line->rfind("ready ", 0) != 0)
        throw std::runtime_error(what + " did not start");
}

// Waits for the tool's answer to a command, so that what the command does
// has happened before the test goes on.
void Wait_For_Answer(Child_Process& process, const std::string& what)
{
    // The 10 s limit applies to each line, not to the whole wait, so unrelated lines are dropped
    // and each one starts the limit afresh.
    while (const auto line = process.Read_Line(10s)) {
        if (line->rfind("ok ", 0) == 0 || line->rfind("sent ", 0) == 0)
            return;
        if (line->rfind("error ", 0) == 0)
            throw std::runtime_error(what + ": " + *line);
    }
    throw std::runtime_error(what + ": no answer");
}

}  // namespace

Meter_Stand_In::Meter_Stand_In(const std::string& directory, const std::vector<std::string>& options)
    : path_(directory + "/meter")
{
    std::vector<std::string> argv{OSCAREL_METER_SIM, "--link", path_};
    argv.insert(argv.end(), options.begin(), options.end());
    process_ = std::make_unique<Child_Process>(argv);
    Wait_For_Ready(*process_, "the meter simulator");
}

void Meter_Stand_In::Command(const std::string& line)
{
    process_->Write_Line(line);
    Wait_For_Answer(*process_, "meter simulator command " + line);
}

std::string Meter_Stand_In::Device() const
{
    char device[PATH_MAX];
    if (!realpath(path_.c_str(), device))
        throw std::runtime_error("the meter link " + path_ + " leads nowhere");
    return device;
}

Peer_Stand_In::Peer_Stand_In(const std::string& directory) : path_(directory + "/peer")
{
    process_ = std::make_unique<Child_Process>(std::vector<std::string>{OSCAREL_TRANSFER_PEER, "--link", path_});
    Wait_For_Ready(*process_, "the transfer peer");
}

void Peer_Stand_In::Send(const std::string& escaped_text)
{
    process_->Write_Line("send " + escaped_text);
    Wait_For_Answer(*process_, "transfer peer send");
}

std::string Peer_Stand_In::Next_Line(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The buffer is searched before the clock is checked, so a line already held is returned
        // even with a zero timeout. With "AB\r\nCD" held, this call returns "AB\r\n" and "CD"
        // stays for the next.
        const auto end = received_.find("\r\n");
        if (end != std::string::npos) {
            std::string line = received_.substr(0, end + 2);
            received_.erase(0, end + 2);
            return line;
        }
        // The cast drops fractions, so 0.7 ms left counts as 0 and ends the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms)
            break;
        if (const auto line = process_->Read_Line(left); line && line->rfind("recv ", 0) == 0)
            received_ += Unescape_Text(line->substr(5));
    }
    // Swapping empties the buffer, so these bytes are not returned twice; the missing CR LF tells
    // the caller that time ran out.
    std::string partial;
    partial.swap(received_);
    return partial;
}

std::string Peer_Stand_In::Received_Within(std::chrono::milliseconds time)
{
    // Unlike Next_Line, this does not stop early at a CR LF.
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms)
            break;
        if (const auto line = process_->Read_Line(left); line && line->rfind("recv ", 0) == 0)
            received_ += Unescape_Text(line->substr(5));
    }
    std::string all;
    all.swap(received_);
    return all;
}
