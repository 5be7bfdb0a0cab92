/*
 * Runs the meter simulator and the transfer peer as child processes that offer a device behind a
 * link, and steers them by lines on their pipes. A command's answer can be preceded by "recv "
 * lines with data the tool got from the program under test, so lines read here pass through Take,
 * which stores that data in received_ and picks out the answer. Thus waiting for any answer also
 * gathers data, and the peer's reading methods serve themselves from the same buffer.
 */
#include "tests/support/stand_ins.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "app/core/escaped_text.h"
#include "tests/support/tool_ready.h"
#include "tools/pty_link.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Keeps the link valid if the working directory changes later. The path need not exist yet, as the
// tool has still to make the link, so realpath would not do here.
std::string Absolute(const std::string& link)
{
    if (!link.empty() && link[0] == '/')
        return link;
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here))
        throw std::runtime_error("cannot name the working directory");
    return std::string(here) + "/" + link;
}

// 20000 ms reads "20 s", while 1500 ms stays "1500 ms" rather than being rounded.
std::string Seconds_Text(milliseconds limit)
{
    const auto count = limit.count();
    return count % 1000 == 0 ? std::to_string(count / 1000) + " s" : std::to_string(count) + " ms";
}

// Without a space find gives npos, and substr then returns the whole line.
std::string Verb_Of(const std::string& line)
{
    return line.substr(0, line.find(' '));
}

}  // namespace

Stand_In_Tool::Stand_In_Tool(const std::string& name, const std::string& program, const std::string& link,
                             const std::vector<std::string>& options)
    : name_(name),
      path_(Absolute(link))
{
    std::vector<std::string> argv{program, "--link", path_};
    argv.insert(argv.end(), options.begin(), options.end());
    process_ = std::make_unique<Child_Process>(argv);
    // Until the tool reports itself ready the link may not be there, and Device would throw.
    Wait_For_Ready(*process_, name_, path_);
}

std::string Stand_In_Tool::Device() const
{
    char device[PATH_MAX];
    if (!realpath(path_.c_str(), device))
        throw std::runtime_error("the link " + path_ + " of the " + name_ + " leads nowhere");
    return device;
}

// Tells whether the line is the awaited answer. Data lines are stored and never count as one; an
// "error " line throws; any other line that does not match is dropped by the callers.
bool Stand_In_Tool::Take(const std::string& line, const std::string& prefix, const std::string& awaited)
{
    if (line.rfind("recv ", 0) == 0) {
        received_ += Unescape_Text(line.substr(5));
        return false;
    }
    if (line.rfind("error ", 0) == 0)
        throw std::runtime_error(name_ + " refused '" + awaited + "': " + line);
    return line.rfind(prefix, 0) == 0;
}

std::string Stand_In_Tool::Command_Answered_By(const std::string& line, const std::string& prefix, milliseconds limit)
{
    if (!process_)
        throw std::runtime_error(name_ + " was stopped before '" + line + "'");
    process_->Write_Line(line);
    const auto deadline = Clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        // Once the deadline has passed the wait is 0 and not negative, so lines already there are
        // still taken before giving up.
        const auto answer = process_->Read_Line(std::max(left, milliseconds(0)));
        if (!answer)
            break;
        if (Take(*answer, prefix, line))
            return *answer;
    }
    throw std::runtime_error(name_ + " did not answer '" + line + "' within " + Seconds_Text(limit));
}

// Never waits: it takes what has come and stops at the first match, leaving later lines for the
// next read.
bool Stand_In_Tool::Answer_Arrived(const std::string& prefix)
{
    while (const auto line = process_->Read_Line(milliseconds(0)))
        if (Take(*line, prefix, prefix))
            return true;
    return false;
}

void Stand_In_Tool::Gather_For(milliseconds time, const std::function<bool()>& enough)
{
    const auto deadline = Clock::now() + time;
    while (!enough()) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left <= milliseconds(0))
            return;
        // Lines arrive without their LF, so none begins with "\n": this prefix matches nothing and
        // Take only gathers.
        if (const auto line = process_->Read_Line(left))
            Take(*line, "\n", "\n");
    }
}

Meter_Stand_In::Meter_Stand_In(const std::string& link, const std::vector<std::string>& options)
    : Stand_In_Tool("meter simulator", OSCAREL_METER_SIM, link, options)
{
}

std::string Meter_Stand_In::Command(const std::string& line)
{
    const std::string verb = Verb_Of(line);
    std::string answer = Command_Answered_By(line, "ok " + verb);
    // Quiet relies on this flag: with a meter that has stopped sending, its wait for one more
    // record could only time out.
    if (verb == "silent" || verb == "quiet")
        sending_ = false;
    else if (verb == "resume")
        sending_ = true;
    return answer;
}

long long Meter_Stand_In::Records_Sent()
{
    // "ok sent 42" gives 42: the prefix is eight characters long.
    return std::stoll(Command_Answered_By("sent", "ok sent ").substr(8));
}

void Meter_Stand_In::Quiet(milliseconds limit)
{
    // A program reading the port takes nothing before the first line end
    // after it opened it: one record more lets the line end through.
    if (sending_) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The count is taken first, and any change from it means a record went out after this call
        // began.
        const long long sent = Records_Sent();
        while (Records_Sent() == sent) {
            if (std::chrono::steady_clock::now() >= deadline)
                throw std::runtime_error("the meter simulator sends no record before going quiet");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The limit starts afresh here, so the whole call can take longer than `limit`.
    Command_Answered_By("quiet", "ok quiet", limit);
    sending_ = false;
}

// Returns without the answer, which Has_Gone_Quiet looks for later. Another command in between may
// read that answer and drop it.
void Meter_Stand_In::Start_Quiet()
{
    Write("quiet");
}

bool Meter_Stand_In::Has_Gone_Quiet()
{
    return Answer_Arrived("ok quiet");
}

Peer_Stand_In::Peer_Stand_In(const std::string& link) : Stand_In_Tool("transfer peer", OSCAREL_TRANSFER_PEER, link, {})
{
}

Peer_Stand_In::~Peer_Stand_In()
{
    if (looker_ >= 0)
        ::close(looker_);
}

bool Peer_Stand_In::Everything_Sent_Was_Read()
{
    // Opened at the first call and kept for the later ones until the destructor closes it.
    // O_NOCTTY keeps the terminal from becoming this process's controlling one.
    if (looker_ < 0)
        looker_ = ::open(Device().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (looker_ < 0)
        throw std::runtime_error("cannot open " + Device() + " to look at what waits there");
    return !Unread_Input_On(looker_);
}

std::size_t Peer_Stand_In::Bytes_Taken(const std::string& answer) const
{
    // "sent 12" gives 12; Send and Flood both get this form of answer.
    return static_cast<std::size_t>(std::stoull(answer.substr(5)));
}

std::size_t Peer_Stand_In::Send(const std::string& escaped_text)
{
    return Bytes_Taken(Command_Answered_By("send " + escaped_text, "sent "));
}

std::size_t Peer_Stand_In::Flood(std::size_t bytes)
{
    return Bytes_Taken(Command_Answered_By("flood " + std::to_string(bytes), "sent "));
}

// Returns a copy and leaves the buffer as it is, so a later call gives the same bytes again with
// any new ones added. Next_Line and Received_Within take out what they return.
std::string Peer_Stand_In::Received()
{
    Answer_Arrived("\n");  // no answer begins so: this only gathers
    return received_;
}

std::string Peer_Stand_In::Next_Line(milliseconds timeout)
{
    Gather_For(timeout, [this] { return received_.find("\r\n") != std::string::npos; });
    const auto end = received_.find("\r\n");
    // The CR LF belongs to the line: of "A\r\nB" the first three characters are returned and "B"
    // stays for the next call. If no line end came in time, everything gathered so far is returned
    // and removed.
    const std::size_t size = end == std::string::npos ? received_.size() : end + 2;
    std::string line = received_.substr(0, size);
    received_.erase(0, size);
    return line;
}

std::string Peer_Stand_In::Received_Within(milliseconds time)
{
    // Never satisfied, so the full time is always waited out, to catch late bytes or show that
    // none came. Data gathered before the call is returned as well.
    Gather_For(time, [] { return false; });
    std::string all;
    all.swap(received_);
    return all;
}
