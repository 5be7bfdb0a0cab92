/*
 * Serves VXI-11 over two RPC channels. Core calls pass from Core_Connection::Answer to the
 * server's methods, which decode the arguments, find the link and encode the results; the abort
 * channel ends a waiting read. Writes gather in a link's input until END, run through its session
 * and leave answers in its output for Read. The server's mutex_ guards the link table, the device
 * lock and the aborted flags, and changed_ wakes those who wait on them. A link's own mutex guards
 * its session and buffers, and no method holds both mutexes at once.
 */
#include "remote/core/vxi11_server.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "app/core/number_parse.h"
#include "app/core/number_text.h"
#include "remote/core/scpi_error_queue.h"
#include "remote/core/scpi_session.h"

namespace {

// These numbers arrive in the call, so the protocol fixes them, gaps included; Answer refuses one
// not listed as unavailable.
enum Procedure : std::uint32_t {
    Create_Link_Call = 10,
    Device_Write = 11,
    Device_Read = 12,
    Device_Read_Stb = 13,
    Device_Trigger = 14,
    Device_Clear = 15,
    Device_Remote = 16,
    Device_Local = 17,
    Device_Lock = 18,
    Device_Unlock = 19,
    Device_Enable_Srq = 20,
    Device_Docmd = 22,
    Destroy_Link_Call = 23,
    Create_Intr_Chan = 25,
    Destroy_Intr_Chan = 26,
};

enum Device_Error : std::uint32_t {
    No_Error = 0,
    Syntax_Error = 1,
    Device_Not_Accessible = 3,
    Invalid_Link = 4,
    Parameter_Error = 5,
    Not_Supported = 8,
    Out_Of_Resources = 9,
    Locked_By_Another_Link = 11,
    No_Lock_Held = 12,
    Io_Timeout = 15,
    Aborted = 23,
};

// The Flag values are bits of a call's flags, the Reason values bits of Read's answer. Flags of
// 129 ask to wait for the lock and to stop at a character.
constexpr std::uint32_t Wait_Lock_Flag = 1;
constexpr std::uint32_t End_Flag = 8;
constexpr std::uint32_t Term_Char_Flag = 128;
constexpr std::uint32_t Request_Count_Reason = 1;
constexpr std::uint32_t Term_Char_Reason = 2;
constexpr std::uint32_t End_Reason = 4;
constexpr int Message_Available_Bit = 1 << 4;
// The longest device name and an RPC message around the longest write.
constexpr std::size_t Longest_Device_Name = 256;
constexpr std::size_t Longest_Message = Vxi11_Server::Longest_Write + 1024;

std::string Error_Only(std::uint32_t error)
{
    return Xdr_Writer().U32(error).Bytes();
}

// "inst0", "INST1": the names VISA gives a VXI-11 instrument.
bool Is_Instrument_Name(const std::string& name)
{
    // At least one digit must follow, and the four letters share one case: "inst0" and "INST12"
    // pass, "inst", "Inst0" and "inst0a" do not.
    if (name.size() < 5 || (name.compare(0, 4, "inst") != 0 && name.compare(0, 4, "INST") != 0))
        return false;
    return std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Held by shared pointer, in the table and by calls under way, so a link destroyed during a call
// lives until that call lets go of it.
struct Vxi11_Server::Link {
    Link(std::uint32_t link_id, Reading_Source& readings, const Instrument_Identity& identity)
        : id(link_id),
          session(readings, identity)
    {
    }
    const std::uint32_t id;
    std::mutex mutex;  // over what follows
    Scpi_Session session;
    std::string input;      // the message so far, until its END
    bool skipping = false;  // the rest of a message too long to keep
    std::string output;     // answers not read yet
    bool aborted = false;   // under the server's mutex
};

class Vxi11_Server::Core_Connection : public Rpc_Connection {
public:
    Core_Connection(Vxi11_Server& server, std::string peer) : server_(server), peer_(std::move(peer)) {}
    ~Core_Connection() override
    {
        if (!links_.empty())
            server_.core_->Say(peer_ + " went without destroying its link; it is destroyed");
        // This also frees the device lock if one of these links held it, so a vanished client does
        // not keep the others out.
        for (const std::uint32_t id : links_)
            server_.Destroy_Link(id);
    }
    std::optional<std::string> Answer(const Rpc_Call& call) override
    {
        if (call.program != Core_Program)
            return Rpc_Reply(call.xid, Rpc_Accept::Program_Unavailable);
        if (call.version != Version)
            return Rpc_Program_Mismatch(call.xid, Version);
        Xdr_Reader arguments = call.arguments;
        std::string results;
        switch (call.procedure) {
        case Create_Link_Call:
            results = server_.Create_Link(arguments, *this);
            break;
        case Device_Write:
            results = server_.Write(arguments);
            break;
        case Device_Read:
            results = server_.Read(arguments);
            break;
        case Device_Read_Stb:
            results = server_.Read_Status_Byte(arguments);
            break;
        case Device_Trigger:
        case Device_Clear:
        case Device_Remote:
        case Device_Local:
            results = server_.Generic(call.procedure, arguments);
            break;
        case Device_Lock:
            results = server_.Lock(arguments);
            break;
        case Device_Unlock:
            results = server_.Unlock(arguments.U32());
            break;
        case Destroy_Link_Call: {
            const std::uint32_t id = arguments.U32();
            results = server_.Destroy_Link(id);
            links_.erase(std::remove(links_.begin(), links_.end(), id), links_.end());
            break;
        }
        case Device_Enable_Srq:
        case Create_Intr_Chan:
        case Destroy_Intr_Chan:
            // Service requests would need a channel back to the client; the
            // status byte is there to be polled instead.
            results = Error_Only(Not_Supported);
            break;
        case Device_Docmd:
            // A docmd's results carry data after the error, so an empty opaque follows it;
            // Error_Only would leave the reply short.
            results = Xdr_Writer().U32(Not_Supported).Opaque({}).Bytes();
            break;
        default:
            return Rpc_Reply(call.xid, Rpc_Accept::Procedure_Unavailable);
        }
        // Asked after the switch because the methods do the reading. Whatever results they made
        // are then replaced by the RPC error.
        if (!arguments.Ok()) {
            server_.core_->Say(peer_ + " sent a call whose arguments cannot be read");
            return Rpc_Reply(call.xid, Rpc_Accept::Garbage_Arguments);
        }
        return Rpc_Reply(call.xid, Rpc_Accept::Success, results);
    }
    void Created(std::uint32_t id) { links_.push_back(id); }

private:
    Vxi11_Server& server_;
    std::string peer_;
    std::vector<std::uint32_t> links_;
};

// The abort channel has connections of its own, so an abort need not queue behind the very read it
// is meant to end.
class Vxi11_Server::Abort_Connection : public Rpc_Connection {
public:
    explicit Abort_Connection(Vxi11_Server& server) : server_(server) {}
    std::optional<std::string> Answer(const Rpc_Call& call) override
    {
        if (call.program != Abort_Program)
            return Rpc_Reply(call.xid, Rpc_Accept::Program_Unavailable);
        if (call.version != Version)
            return Rpc_Program_Mismatch(call.xid, Version);
        if (call.procedure != 1)
            return Rpc_Reply(call.xid, Rpc_Accept::Procedure_Unavailable);
        Xdr_Reader arguments = call.arguments;
        const std::uint32_t id = arguments.U32();
        if (!arguments.Ok())
            return Rpc_Reply(call.xid, Rpc_Accept::Garbage_Arguments);
        return Rpc_Reply(call.xid, Rpc_Accept::Success, server_.Abort(id));
    }

private:
    Vxi11_Server& server_;
};

Vxi11_Server::Vxi11_Server(Reading_Source& readings, Instrument_Identity identity,
                           std::function<void(const std::string&)> say)
    : readings_(readings),
      identity_(std::move(identity)),
      say_(std::move(say))
{
}

Vxi11_Server::~Vxi11_Server()
{
    {
        const std::lock_guard lock(mutex_);
        // Set before the channels go, so that calls waiting in Wait_For_Lock or Read wake at the
        // notify instead of sitting out their timeouts.
        stopping_ = true;
    }
    changed_.notify_all();
    core_.reset();
    abort_.reset();
}

bool Vxi11_Server::Start(const std::string& host, std::string& error)
{
    core_ = std::make_unique<Rpc_Stream_Server>(
        "VXI-11", Longest_Message,
        [this](const std::string& peer) { return std::make_unique<Core_Connection>(*this, peer); }, say_);
    abort_ = std::make_unique<Rpc_Stream_Server>(
        "VXI-11", 1024, [this](const std::string&) { return std::make_unique<Abort_Connection>(*this); }, say_);
    // Port 0 lets the system pick a free port. Clients learn the abort channel's port from
    // Create_Link's answer, so both channels must be listening for success.
    return core_->Start({host, "0"}, error) && abort_->Start({host, "0"}, error);
}

std::uint16_t Vxi11_Server::Core_Port() const
{
    return static_cast<std::uint16_t>(Port_Of(core_->Where()));
}

std::shared_ptr<Vxi11_Server::Link> Vxi11_Server::Find(std::uint32_t id)
{
    const std::lock_guard lock(mutex_);
    const auto found = links_.find(id);
    return found == links_.end() ? nullptr : found->second;
}

// The lock counts as free when nobody or this very link holds it. stopping_ also ends the wait but
// makes the result false, so a call woken by shutdown is refused like one that timed out. Callers
// that want the lock set lock_holder_ themselves.
bool Vxi11_Server::Wait_For_Lock(const Link& link, bool wait, std::uint32_t lock_timeout)
{
    std::unique_lock lock(mutex_);
    const auto free = [&] { return lock_holder_ == 0 || lock_holder_ == link.id || stopping_; };
    if (!wait)
        return free() && !stopping_;
    changed_.wait_for(lock, std::chrono::milliseconds(lock_timeout), free);
    return (lock_holder_ == 0 || lock_holder_ == link.id) && !stopping_;
}

std::string Vxi11_Server::Create_Link(Xdr_Reader& arguments, Core_Connection& connection)
{
    arguments.I32();  // the client's own id
    const bool lock_device = arguments.Bool();
    const std::uint32_t lock_timeout = arguments.U32();
    const std::string device = arguments.Opaque(Longest_Device_Name);
    // A refusal has the same four words as a success, with zeros for the link, the abort port and
    // the longest write, so a client decodes both alike.
    const auto refused = [](std::uint32_t error) { return Xdr_Writer().U32(error).U32(0).U32(0).U32(0).Bytes(); };
    if (!arguments.Ok())
        return refused(Parameter_Error);
    if (!Is_Instrument_Name(device))
        return refused(Device_Not_Accessible);
    std::shared_ptr<Link> link;
    {
        const std::lock_guard lock(mutex_);
        if (links_.size() >= Most_Links) {
            core_->Say("refused a link: already serving " + Format_Integer(Most_Links) + " links");
            return refused(Out_Of_Resources);
        }
        // 0 is passed over because lock_holder_ uses it for nobody, and ids still in use because
        // the counter can wrap. With fewer than Most_Links links a free id is soon found.
        while (next_link_ == 0 || links_.count(next_link_) != 0)
            ++next_link_;
        link = std::make_shared<Link>(next_link_++, readings_, identity_);
        links_.emplace(link->id, link);
    }
    if (lock_device) {
        // The link is in the table by now, but the connection has not been told of it. Without
        // destroying it here, a link refused the lock would keep one of the 64 places after its
        // client had gone.
        if (!Wait_For_Lock(*link, true, lock_timeout)) {
            Destroy_Link(link->id);
            return refused(Locked_By_Another_Link);
        }
        const std::lock_guard lock(mutex_);
        lock_holder_ = link->id;
    }
    connection.Created(link->id);
    const auto abort_port = static_cast<std::uint32_t>(Port_Of(abort_->Where()));
    return Xdr_Writer().U32(No_Error).U32(link->id).U32(abort_port).U32(Longest_Write).Bytes();
}

std::string Vxi11_Server::Destroy_Link(std::uint32_t id)
{
    {
        const std::lock_guard lock(mutex_);
        if (links_.erase(id) == 0)
            return Error_Only(Invalid_Link);
        if (lock_holder_ == id)
            lock_holder_ = 0;
    }
    changed_.notify_all();
    return Error_Only(No_Error);
}

// Gathers a message and runs it at its END. Data being dropped is still reported as accepted in
// full, so the client goes on sending until the END that clears skipping.
std::string Vxi11_Server::Write(Xdr_Reader& arguments)
{
    const std::uint32_t id = arguments.U32();
    arguments.U32();  // io_timeout: the answer is worked out at once
    const std::uint32_t lock_timeout = arguments.U32();
    const std::uint32_t flags = arguments.U32();
    const std::string data = arguments.Opaque(Longest_Write);
    const auto answer = [](std::uint32_t error, std::size_t size) {
        return Xdr_Writer().U32(error).U32(static_cast<std::uint32_t>(size)).Bytes();
    };
    if (!arguments.Ok())
        return answer(Parameter_Error, 0);
    const std::shared_ptr<Link> link = Find(id);
    if (!link)
        return answer(Invalid_Link, 0);
    if (!Wait_For_Lock(*link, (flags & Wait_Lock_Flag) != 0, lock_timeout))
        return answer(Locked_By_Another_Link, 0);
    const std::lock_guard lock(link->mutex);
    if (!link->skipping) {
        // The limit is on the whole message, not on one write: 40000 bytes held and 30000 more
        // exceed 65536 and are dropped, while exactly 65536 are kept.
        if (link->input.size() + data.size() > Longest_Write) {
            // The rest of this message is dropped unread; the client finds
            // why in its error queue.
            link->session.Report(static_cast<int>(Scpi_Error::Input_Buffer_Overrun));
            core_->Say("a link sent a message longer than 64 KiB; it was dropped");
            link->input.clear();
            link->skipping = true;
        } else {
            link->input += data;
        }
    }
    if ((flags & End_Flag) == 0)
        return answer(No_Error, data.size());
    if (link->skipping) {
        link->skipping = false;
        return answer(No_Error, data.size());
    }
    // A new message ends an answer nobody read, as IEEE 488.2 has it.
    if (!link->output.empty()) {
        link->output.clear();
        link->session.Report(static_cast<int>(Scpi_Error::Query_Interrupted));
    }
    std::string_view message = link->input;
    while (!message.empty()) {
        // Each line runs by itself. With A, newline, B, end is 1 and two characters go; then find
        // gives npos, which min turns into the length left, 1, and the second min keeps
        // remove_prefix inside the view.
        const std::size_t end = std::min(message.find('\n'), message.size());
        if (const auto reply = link->session.Execute(message.substr(0, end)))
            link->output += *reply + '\n';
        message.remove_prefix(std::min(end + 1, message.size()));
    }
    // message is a view into input, so input is cleared only after the loop.
    link->input.clear();
    return answer(No_Error, data.size());
}

std::string Vxi11_Server::Read(Xdr_Reader& arguments)
{
    const std::uint32_t id = arguments.U32();
    const std::uint32_t request_size = arguments.U32();
    const std::uint32_t io_timeout = arguments.U32();
    const std::uint32_t lock_timeout = arguments.U32();
    const std::uint32_t flags = arguments.U32();
    const char term_char = static_cast<char>(arguments.U32());
    const auto answer = [](std::uint32_t error, std::uint32_t reason, std::string_view data) {
        return Xdr_Writer().U32(error).U32(reason).Opaque(data).Bytes();
    };
    if (!arguments.Ok())
        return answer(Parameter_Error, 0, {});
    const std::shared_ptr<Link> link = Find(id);
    if (!link)
        return answer(Invalid_Link, 0, {});
    if (!Wait_For_Lock(*link, (flags & Wait_Lock_Flag) != 0, lock_timeout))
        return answer(Locked_By_Another_Link, 0, {});
    std::unique_lock link_lock(link->mutex);
    if (link->output.empty()) {
        // Nothing was asked: the read waits its timeout out, unless aborted.
        link_lock.unlock();
        // The link's mutex is let go before this one is taken, so other calls on the link can
        // proceed during the wait.
        std::unique_lock lock(mutex_);
        // An abort that came while no read was waiting must not end this one, so an old flag is
        // cleared first. A wait ended by shutdown is answered as a timeout.
        link->aborted = false;
        changed_.wait_for(lock, std::chrono::milliseconds(io_timeout), [&] { return link->aborted || stopping_; });
        const bool aborted = link->aborted;
        link->aborted = false;
        return answer(aborted ? Aborted : Io_Timeout, 0, {});
    }
    std::size_t take = std::min<std::size_t>(link->output.size(), request_size);
    std::uint32_t reason = 0;
    if ((flags & Term_Char_Flag) != 0) {
        // When the character is absent find gives npos, which is not below take, so one test
        // covers that and a character beyond the size asked for. The character itself is sent,
        // hence the + 1.
        if (const std::size_t at = link->output.find(term_char); at < take) {
            take = at + 1;
            reason |= Term_Char_Reason;
        }
    }
    // Take "1" and "2" waiting, each with its newline, and 100 bytes asked for up to a newline:
    // the first read sends 2 bytes with reason 2, the next the other 2 with reason 2 + 4 = 6.
    // Asked for 3 bytes and no character, a read gives reason 1 and leaves one byte.
    if (take == link->output.size())
        reason |= End_Reason;
    else if (reason == 0)
        reason = Request_Count_Reason;
    std::string results = answer(No_Error, reason, std::string_view(link->output).substr(0, take));
    link->output.erase(0, take);
    return results;
}

// The device lock is not waited for, so a client can poll while another link holds it.
std::string Vxi11_Server::Read_Status_Byte(Xdr_Reader& arguments)
{
    const std::uint32_t id = arguments.U32();
    arguments.U32();  // flags
    arguments.U32();  // lock_timeout
    arguments.U32();  // io_timeout
    const std::shared_ptr<Link> link = Find(id);
    if (!link)
        return Xdr_Writer().U32(Invalid_Link).U32(0).Bytes();
    const std::lock_guard lock(link->mutex);
    int status = link->session.Status_Byte();
    // Unread answers lie in the link, not in the session, so the bit is added here: a status of 0
    // becomes 16.
    if (!link->output.empty())
        status |= Message_Available_Bit;
    return Xdr_Writer().U32(No_Error).U32(static_cast<std::uint32_t>(status)).Bytes();
}

std::string Vxi11_Server::Generic(std::uint32_t procedure, Xdr_Reader& arguments)
{
    const std::uint32_t id = arguments.U32();
    const std::uint32_t flags = arguments.U32();
    const std::uint32_t lock_timeout = arguments.U32();
    arguments.U32();  // io_timeout
    const std::shared_ptr<Link> link = Find(id);
    if (!link)
        return Error_Only(Invalid_Link);
    if (!Wait_For_Lock(*link, (flags & Wait_Lock_Flag) != 0, lock_timeout))
        return Error_Only(Locked_By_Another_Link);
    if (procedure == Device_Clear) {
        // The device clear of IEEE 488.2: what was sent and not yet answered,
        // and answers not read, are dropped; the status stays.
        const std::lock_guard lock(link->mutex);
        link->input.clear();
        link->output.clear();
        // Otherwise the first message after the clear would be dropped as the rest of the overlong
        // one.
        link->skipping = false;
    }
    // A trigger changes nothing, since the meter reads all the time; remote
    // and local change nothing, since the window has no settings a client
    // could fight over.
    return Error_Only(No_Error);
}

// The holder may lock again, since Wait_For_Lock lets it through. No count is kept, so a single
// Unlock frees the device.
std::string Vxi11_Server::Lock(Xdr_Reader& arguments)
{
    const std::uint32_t id = arguments.U32();
    const std::uint32_t flags = arguments.U32();
    const std::uint32_t lock_timeout = arguments.U32();
    const std::shared_ptr<Link> link = Find(id);
    if (!link)
        return Error_Only(Invalid_Link);
    if (!Wait_For_Lock(*link, (flags & Wait_Lock_Flag) != 0, lock_timeout))
        return Error_Only(Locked_By_Another_Link);
    const std::lock_guard lock(mutex_);
    lock_holder_ = id;
    return Error_Only(No_Error);
}

std::string Vxi11_Server::Unlock(std::uint32_t id)
{
    {
        const std::lock_guard lock(mutex_);
        // This test also keeps id 0 from matching a lock that nobody holds, since 0 is never in
        // the table.
        if (links_.count(id) == 0)
            return Error_Only(Invalid_Link);
        if (lock_holder_ != id)
            return Error_Only(No_Lock_Held);
        lock_holder_ = 0;
    }
    changed_.notify_all();
    return Error_Only(No_Error);
}

// Raises the flag and wakes the waiters; Read is what looks at it. With no read waiting the call
// still succeeds, and the next read that has to wait clears the flag.
std::string Vxi11_Server::Abort(std::uint32_t id)
{
    {
        const std::lock_guard lock(mutex_);
        const auto found = links_.find(id);
        if (found == links_.end())
            return Error_Only(Invalid_Link);
        found->second->aborted = true;
    }
    changed_.notify_all();
    return Error_Only(No_Error);
}
