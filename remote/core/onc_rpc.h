#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// ONC RPC version 2 as VXI-11 and the portmapper speak it: XDR's 4-byte
// big-endian units, call headers, accepted and denied replies, and the
// record marking that frames messages on a stream.

// Reads XDR items; past the end or at a length beyond its limit it reads
// zeros and is no longer Ok, so a caller checks once at the end.
class Xdr_Reader {
public:
    explicit Xdr_Reader(std::string_view bytes = {}) : bytes_(bytes) {}
    std::uint32_t U32();
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    bool Bool() { return U32() != 0; }
    // A variable-length opaque or string of at most `most` bytes.
    std::string Opaque(std::size_t most);
    bool Ok() const { return ok_; }
    bool At_End() const { return bytes_.empty(); }
    std::string_view Rest() const { return bytes_; }

private:
    std::string_view bytes_;
    bool ok_ = true;
};

class Xdr_Writer {
public:
    Xdr_Writer& U32(std::uint32_t value);
    Xdr_Writer& I32(std::int32_t value) { return U32(static_cast<std::uint32_t>(value)); }
    Xdr_Writer& Opaque(std::string_view bytes);
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

enum class Rpc_Accept : std::uint32_t {
    Success = 0,
    Program_Unavailable = 1,
    Program_Mismatch = 2,
    Procedure_Unavailable = 3,
    Garbage_Arguments = 4,
    System_Error = 5,
};

struct Rpc_Call {
    std::uint32_t xid = 0;
    std::uint32_t program = 0;
    std::uint32_t version = 0;
    std::uint32_t procedure = 0;
    Xdr_Reader arguments;
};

enum class Rpc_Parse {
    Call,
    Reply,              // not ours to answer
    Wrong_Rpc_Version,  // answered with Rpc_Version_Mismatch
    Garbage,            // not ONC RPC at all
};

Rpc_Parse Parse_Rpc_Call(std::string_view message, Rpc_Call& call);

// An accepted reply with `results` after its status (for Success) or the
// status alone.
std::string Rpc_Reply(std::uint32_t xid, Rpc_Accept status, std::string_view results = {});
// The program is served, in version `version` only.
std::string Rpc_Program_Mismatch(std::uint32_t xid, std::uint32_t version);
std::string Rpc_Version_Mismatch(std::uint32_t xid);

// A call message: AUTH_NULL credentials and verifier.
std::string Rpc_Call_Message(std::uint32_t xid, std::uint32_t program, std::uint32_t version, std::uint32_t procedure,
                             std::string_view arguments);
// The results of an accepted, successful reply to `xid`; false for any other.
bool Parse_Rpc_Reply(std::string_view message, std::uint32_t xid, Xdr_Reader& results);

// A message as one last fragment of a record.
std::string Record_Marked(std::string_view message);

// Gathers the fragments of records from a stream.
class Record_Reader {
public:
    enum class Outcome { Need_More, Message, Too_Long };
    explicit Record_Reader(std::size_t longest) : longest_(longest) {}
    void Feed(const char* bytes, std::size_t count) { pending_.append(bytes, count); }
    // The next whole message into `message`; Too_Long once a fragment or
    // the message so far is longer than `longest`.
    Outcome Next(std::string& message);
    // The length the last Too_Long record claimed.
    std::size_t Claimed() const { return claimed_; }

private:
    std::size_t longest_;
    std::string pending_;
    std::string message_;
    std::size_t claimed_ = 0;
};
