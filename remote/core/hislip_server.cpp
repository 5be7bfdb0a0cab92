/*
 * Serves HiSLIP sessions, each made of two connections that arrive separately. Serve reads a
 * connection's first message and passes it to Serve_Sync, which creates a session and waits for
 * its partner, or to Serve_Async, which joins a session by its id. Serve_Sync gathers data
 * messages until one is complete, and Answer_Message runs it through the session's SCPI state.
 * When either channel ends, it shuts the other's socket. mutex_ guards the sessions, their
 * descriptors and the lock holder, a session's own mutex its input and SCPI state, and the two are
 * never held together.
 */
#include "remote/core/hislip_server.h"

#include "remote/core/hislip_message.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include "app/core/number_parse.h"
#include "app/core/number_text.h"
#include "remote/core/scpi_error_queue.h"
#include "remote/core/scpi_session.h"

namespace {

// The values are the type byte on the wire, so they are fixed and have gaps. The enum is unscoped
// so that they compare with, and convert to, the header's plain byte.
enum Message_Type : std::uint8_t {
    Initialize = 0,
    Initialize_Response = 1,
    Fatal_Error = 2,
    Error = 3,
    Async_Lock = 4,
    Async_Lock_Response = 5,
    Data = 6,
    Data_End = 7,
    Device_Clear_Complete = 8,
    Device_Clear_Acknowledge = 9,
    Async_Remote_Local_Control = 10,
    Async_Remote_Local_Response = 11,
    Trigger = 12,
    Async_Max_Msg_Size = 15,
    Async_Max_Msg_Size_Response = 16,
    Async_Initialize = 17,
    Async_Initialize_Response = 18,
    Async_Device_Clear = 19,
    Async_Status_Query = 21,
    Async_Status_Response = 22,
    Async_Device_Clear_Acknowledge = 23,
    Async_Lock_Info = 24,
    Async_Lock_Info_Response = 25,
};

// Sent as the control code of a FatalError, after which the connection is given up.
enum Fatal_Code : std::uint8_t {
    Poorly_Formed_Header = 1,
    Channels_Not_Established = 2,
    Invalid_Initialization = 3,
    Too_Many_Clients = 4,
};

// Sent as the control code of an Error, after which the channel carries on.
enum Error_Code : std::uint8_t {
    Unrecognized_Message_Type = 1,
    Message_Too_Large = 4,
};

constexpr std::uint16_t Protocol_Version = 0x0100;  // 1.0
constexpr std::uint16_t Vendor = 'O' << 8 | 'S';
// Longest sub-address, lock string or error text we read.
constexpr std::uint64_t Longest_Control_Payload = 256;

// Eight bytes, highest first: 65536 becomes 00 00 00 00 00 01 00 00.
std::string Size_Payload(std::uint64_t size)
{
    std::string bytes;
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes += static_cast<char>(size >> shift);
    return bytes;
}

// One recv may bring only part of what was asked for, so it goes on until `count` is used up. A
// peer that closes midway counts as a failure, and a count of 0 succeeds without touching the
// socket.
bool Receive_Exactly(int fd, char* into, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = recv(fd, into, count, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        into += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Shared by the threads of both channels through a shared_ptr, so it outlives its removal from
// sessions_ until the second one lets go.
struct Hislip_Server::Session {
    Session(std::uint16_t session_id, Reading_Source& readings, const Instrument_Identity& identity)
        : id(session_id),
          scpi(readings, identity)
    {
    }
    const std::uint16_t id;
    // Under the server's mutex, and -1 once the channel's thread is done
    // with it, so that the other channel's end never shuts a reused one.
    int sync_fd = -1;
    int async_fd = -1;
    std::mutex mutex;  // over what follows
    Scpi_Session scpi;
    std::string input;  // the message so far, until its DataEnd
    // Set while the rest of a dropped message is passed over, up to and including its DataEnd.
    bool skipping = false;
};

Hislip_Server::Hislip_Server(Reading_Source& readings, Instrument_Identity identity,
                             std::function<void(const std::string&)> say)
    : readings_(readings),
      identity_(std::move(identity)),
      server_(std::make_unique<Connection_Server>("HiSLIP", std::move(say)))
{
}

Hislip_Server::~Hislip_Server()
{
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex, so that a thread between testing its condition and going to sleep
        // cannot miss the notification.
        stopping_ = true;
    }
    changed_.notify_all();
    // Done by hand while the mutex, the sessions and the condition that Serve works with still
    // exist.
    server_.reset();
}

bool Hislip_Server::Start(const Listen_Address& address, std::string& error)
{
    return server_->Start(
        address, [this](int fd, const std::string& peer) { Serve(fd, peer); }, error);
}

// False means that the channel is over. True says only that 16 bytes came; whether they form a
// header is left to the caller to check.
bool Hislip_Server::Read_Header(int fd, Hislip_Header& header)
{
    if (!server_->Wait_Readable(fd))
        return false;
    char bytes[Hislip_Header::Size];
    if (!Receive_Exactly(fd, bytes, sizeof bytes))
        return false;
    header = Parse_Hislip_Header(std::string_view(bytes, sizeof bytes));
    return true;
}

// Allocates as much as the peer's header names, so callers must have checked the length against a
// limit first.
bool Hislip_Server::Read_Payload(int fd, const Hislip_Header& header, std::string& payload)
{
    payload.resize(static_cast<std::size_t>(header.length));
    return Receive_Exactly(fd, payload.data(), payload.size());
}

void Hislip_Server::Serve(int fd, const std::string& peer)
{
    Hislip_Header first;
    if (!Read_Header(fd, first))
        return;
    if (!first.well_formed) {
        Send_All(fd, Hislip_Message(Fatal_Error, Poorly_Formed_Header, 0, "not a HiSLIP message"));
        server_->Say("closed " + peer + ": what it sent is not HiSLIP");
        return;
    }
    // The length is tested here because Serve_Sync reads that payload without a check of its own.
    if (first.type == Initialize && first.length <= Longest_Control_Payload) {
        Serve_Sync(fd, peer, first);
    } else if (first.type == Async_Initialize && first.length == 0) {
        Serve_Async(fd, peer, static_cast<std::uint16_t>(first.parameter));
    } else {
        Send_All(fd, Hislip_Message(Fatal_Error, Invalid_Initialization, 0, "a session begins with Initialize"));
        server_->Say("closed " + peer + ": its first message was no Initialize");
    }
}

void Hislip_Server::Serve_Sync(int fd, const std::string& peer, const Hislip_Header& initialize)
{
    std::string sub_address;
    // Read only to get it off the stream; its text is not looked at.
    if (!Read_Payload(fd, initialize, sub_address))
        return;
    std::shared_ptr<Session> session;
    {
        const std::lock_guard lock(mutex_);
        if (sessions_.size() >= Most_Sessions) {
            Send_All(fd, Hislip_Message(Fatal_Error, Too_Many_Clients, 0, "too many sessions"));
            server_->Say("refused " + peer + ": already serving " + Format_Integer(Most_Sessions) + " sessions");
            return;
        }
        // 0 means "nobody" in lock_holder_, so no session may have it. After 65535 the counter
        // wraps to 0, moves on to 1, and to 2 if session 1 is still open. With fewer than
        // Most_Sessions ids taken, a free one is soon found.
        while (next_session_ == 0 || sessions_.count(next_session_) != 0)
            ++next_session_;
        session = std::make_shared<Session>(next_session_++, readings_, identity_);
        session->sync_fd = fd;
        sessions_.emplace(session->id, session);
    }
    // Needed on every way out from here on, or the session would keep its place and perhaps the
    // lock. Shutting the asynchronous socket makes that channel's blocked read fail, so its thread
    // ends too. The notification wakes those who wait for the lock.
    const auto end_session = [&] {
        {
            const std::lock_guard lock(mutex_);
            sessions_.erase(session->id);
            session->sync_fd = -1;
            if (lock_holder_ == session->id)
                lock_holder_ = 0;
            if (session->async_fd >= 0)
                shutdown(session->async_fd, SHUT_RDWR);
        }
        changed_.notify_all();
    };
    // Sent after the session is in the map, since the client may answer with its AsyncInitialize
    // at once. The version fills the upper half and the id the lower: session 5 gives 0x01000005.
    Send_All(fd, Hislip_Message(Initialize_Response, 0, std::uint32_t{Protocol_Version} << 16 | session->id));
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::milliseconds(Async_Patience_Ms),
                               [&] { return session->async_fd >= 0 || stopping_; }) ||
            stopping_) {
            // end_session locks the same mutex, which a thread cannot take twice.
            lock.unlock();
            Send_All(fd, Hislip_Message(Fatal_Error, Channels_Not_Established, 0, "no asynchronous channel came"));
            server_->Say("closed " + peer + ": its asynchronous channel did not come within 5 s");
            end_session();
            return;
        }
    }
    Hislip_Header header;
    std::string payload;
    while (Read_Header(fd, header)) {
        if (!header.well_formed) {
            Send_All(fd, Hislip_Message(Fatal_Error, Poorly_Formed_Header, 0, "not a HiSLIP message"));
            server_->Say("closed " + peer + ": what it sent is not HiSLIP");
            break;
        }
        const bool data = header.type == Data || header.type == Data_End;
        if (header.length > (data ? Longest_Message : Longest_Control_Payload)) {
            // Too long to keep: read past it, and say so.
            Send_All(fd, Hislip_Message(Error, Message_Too_Large, 0, "longer than the largest message"));
            server_->Say(peer + " sent a message longer than 64 KiB; it was dropped");
            std::uint64_t left = header.length;
            char chunk[16384];
            // The payload must be read to reach the next header: 100000 bytes take six chunks of
            // 16384 and one of 1696.
            while (left > 0) {
                const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof chunk));
                if (!Receive_Exactly(fd, chunk, take)) {
                    end_session();
                    return;
                }
                left -= take;
            }
            if (data) {
                const std::lock_guard lock(session->mutex);
                session->input.clear();
                // After a Data more pieces of the same message will follow and must go too; a
                // DataEnd was its last.
                session->skipping = header.type == Data;
                session->scpi.Report(static_cast<int>(Scpi_Error::Input_Buffer_Overrun));
            }
            continue;
        }
        if (!Read_Payload(fd, header, payload))
            break;
        switch (header.type) {
        case Data:
        case Data_End: {
            {
                const std::lock_guard lock(session->mutex);
                if (session->skipping) {
                    session->skipping = header.type == Data;
                    // Leaves the whole switch, so the DataEnd that ends a dropped message gets no
                    // answer.
                    break;
                }
                // Each piece may fit while their sum does not: 40000 + 30000 bytes exceed the
                // 65536 allowed.
                if (session->input.size() + payload.size() > Longest_Message) {
                    session->scpi.Report(static_cast<int>(Scpi_Error::Input_Buffer_Overrun));
                    server_->Say(peer + " sent a message longer than 64 KiB; it was dropped");
                    session->input.clear();
                    session->skipping = header.type == Data;
                    break;
                }
                session->input += payload;
            }
            // Outside the block above, as Answer_Message takes the session's mutex itself.
            if (header.type == Data_End)
                Answer_Message(*session, fd, header.parameter);
            break;
        }
        // The second half of a device clear: the asynchronous channel has only acknowledged it,
        // and the unfinished input is thrown away here.
        case Device_Clear_Complete: {
            {
                const std::lock_guard lock(session->mutex);
                session->input.clear();
                session->skipping = false;
            }
            Send_All(fd, Hislip_Message(Device_Clear_Acknowledge, 0, 0));
            break;
        }
        case Trigger:
            // The meter reads all the time: a trigger changes nothing.
            break;
        default:
            Send_All(fd,
                     Hislip_Message(Error, Unrecognized_Message_Type, 0, "not a message of the synchronous channel"));
            server_->Say(peer + " sent a message of type " + Format_Integer(header.type) + " it cannot send there");
            break;
        }
    }
    end_session();
}

// Runs the gathered input line by line and sends all replies as one message, or nothing if no line
// had a reply.
void Hislip_Server::Answer_Message(Session& session, int fd, std::uint32_t message_id)
{
    std::string answers;
    {
        const std::lock_guard lock(session.mutex);
        std::string_view message = session.input;
        while (!message.empty()) {
            // The last line may lack its newline; find then gives npos, which becomes the size.
            // For "*IDN?\n*OPC?" the first round takes 5 characters and removes 6, the second
            // takes and removes the remaining 5.
            const std::size_t end = std::min(message.find('\n'), message.size());
            if (const auto reply = session.scpi.Execute(message.substr(0, end)))
                answers += *reply + '\n';
            message.remove_prefix(std::min(end + 1, message.size()));
        }
        session.input.clear();
    }
    // In synchronized mode the answer carries the id of the message that
    // asked.
    if (!answers.empty())
        Send_All(fd, Hislip_Message(Data_End, 0, message_id, answers));
}

// Blocks the asynchronous channel until the lock is free, the time is up or the server stops. A
// session that already holds the lock gets it again at once, and a timeout of 0 makes a single
// try.
bool Hislip_Server::Wait_For_Lock(const Session& session, std::uint32_t timeout_ms)
{
    std::unique_lock lock(mutex_);
    const auto free = [&] { return lock_holder_ == 0 || lock_holder_ == session.id || stopping_; };
    changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), free);
    // Tested again since the wait may have ended by timeout or by the stop. The mutex is held from
    // here to the assignment, so no other session can slip in between.
    if (stopping_ || !(lock_holder_ == 0 || lock_holder_ == session.id))
        return false;
    lock_holder_ = session.id;
    return true;
}

void Hislip_Server::Serve_Async(int fd, const std::string& peer, std::uint16_t id)
{
    std::shared_ptr<Session> session;
    {
        const std::lock_guard lock(mutex_);
        const auto found = sessions_.find(id);
        // A session takes one asynchronous channel at a time; a second that names the same id is
        // turned away.
        if (found != sessions_.end() && found->second->async_fd < 0) {
            session = found->second;
            session->async_fd = fd;
        }
    }
    if (!session) {
        Send_All(fd, Hislip_Message(Fatal_Error, Invalid_Initialization, 0, "no such session waits"));
        server_->Say("closed " + peer + ": its AsyncInitialize names no session that waits");
        return;
    }
    // Wakes Serve_Sync, which waits for async_fd to be set.
    changed_.notify_all();
    Send_All(fd, Hislip_Message(Async_Initialize_Response, 0, Vendor));
    Hislip_Header header;
    std::string payload;
    while (Read_Header(fd, header)) {
        // A payload that is too long ends this channel, where the synchronous one reads past it
        // and goes on.
        if (!header.well_formed || header.length > Longest_Control_Payload) {
            Send_All(fd, Hislip_Message(Fatal_Error, Poorly_Formed_Header, 0, "not a HiSLIP message of this channel"));
            server_->Say("closed " + peer + ": what it sent on the asynchronous channel is not HiSLIP");
            break;
        }
        if (!Read_Payload(fd, header, payload))
            break;
        switch (header.type) {
        case Async_Max_Msg_Size:
            Send_All(fd, Hislip_Message(Async_Max_Msg_Size_Response, 0, 0, Size_Payload(Longest_Message)));
            break;
        case Async_Device_Clear:
            Send_All(fd, Hislip_Message(Async_Device_Clear_Acknowledge, 0, 0));
            break;
        case Async_Status_Query: {
            int status = 0;
            {
                // The synchronous thread may be running commands on the same SCPI state; the query
                // then waits until they are done.
                const std::lock_guard lock(session->mutex);
                status = session->scpi.Status_Byte();
            }
            Send_All(fd, Hislip_Message(Async_Status_Response, static_cast<std::uint8_t>(status), 0));
            break;
        }
        case Async_Lock: {
            std::uint8_t outcome = 0;
            // Control code 1 asks for the lock, with the parameter as the patience in
            // milliseconds; any other code gives it back. The outcome is 1 for success, 0 for a
            // lock not obtained and 3 for a release by a session that did not hold it.
            if (header.control == 1) {
                // Only the exclusive lock: a shared lock string is refused.
                outcome = payload.empty() && Wait_For_Lock(*session, header.parameter) ? 1 : 0;
            } else {
                {
                    const std::lock_guard lock(mutex_);
                    outcome = lock_holder_ == session->id ? 1 : 3;
                    if (outcome == 1)
                        lock_holder_ = 0;
                }
                changed_.notify_all();
            }
            Send_All(fd, Hislip_Message(Async_Lock_Response, outcome, 0));
            break;
        }
        case Async_Lock_Info: {
            std::uint32_t holders = 0;
            {
                const std::lock_guard lock(mutex_);
                // The lock is exclusive, so there is one holder at most, and the same number
                // serves as control code and as count.
                holders = lock_holder_ != 0 ? 1 : 0;
            }
            Send_All(fd, Hislip_Message(Async_Lock_Info_Response, static_cast<std::uint8_t>(holders), holders));
            break;
        }
        case Async_Remote_Local_Control:
            // The window has no settings a client could take from it.
            Send_All(fd, Hislip_Message(Async_Remote_Local_Response, 0, 0));
            break;
        default:
            Send_All(fd,
                     Hislip_Message(Error, Unrecognized_Message_Type, 0, "not a message of the asynchronous channel"));
            server_->Say(peer + " sent a message of type " + Format_Integer(header.type) +
                         " it cannot send on the asynchronous channel");
            break;
        }
    }
    {
        // The descriptor is withdrawn before this thread leaves it, so end_session cannot shut one
        // that has been reused. Shutting the synchronous socket ends the loop in Serve_Sync, which
        // then removes the session and frees its lock.
        const std::lock_guard lock(mutex_);
        session->async_fd = -1;
        if (session->sync_fd >= 0)
            shutdown(session->sync_fd, SHUT_RDWR);
    }
}
