/*
 * Turns ONC RPC messages into fields and back. Xdr_Reader and Xdr_Writer handle the 4-byte units,
 * and the parse and reply functions lay out the headers with them, leaving arguments and results
 * as XDR for the caller. On a stream, Record_Reader first gathers fragments into a whole message,
 * and Record_Marked frames what is sent. Parsed arguments and results are views into the message,
 * which must outlive them.
 */
#include "remote/core/onc_rpc.h"

namespace {

constexpr std::uint32_t Call_Type = 0;
constexpr std::uint32_t Reply_Type = 1;
constexpr std::uint32_t Rpc_Version = 2;
constexpr std::uint32_t Accepted = 0;
constexpr std::uint32_t Denied = 1;
constexpr std::uint32_t Rpc_Mismatch = 0;
// The top bit of a record mark says that the fragment ends its message; the other 31 bits are the
// fragment's length.
constexpr std::uint32_t Last_Fragment = 0x80000000U;
// RFC 5531 bounds the body of an authentication field.
constexpr std::size_t Longest_Authentication = 400;

// Read as unsigned, since a signed char of 0x80 or more would spread its sign over the higher
// bits. The bytes 00 00 01 02 give 258.
std::uint32_t Big_Endian(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

}  // namespace

// Dropping the rest on a shortage makes the reads after it fail too, so a later field is never
// taken from the wrong place.
std::uint32_t Xdr_Reader::U32()
{
    if (bytes_.size() < 4) {
        ok_ = false;
        bytes_ = {};
        return 0;
    }
    const std::uint32_t value = Big_Endian(bytes_.data());
    bytes_.remove_prefix(4);
    return value;
}

std::string Xdr_Reader::Opaque(std::size_t most)
{
    const std::uint32_t length = U32();
    // Rounds up to a multiple of four: 5 becomes 8, 8 stays 8. The sum is made in size_t so that,
    // where that has 64 bits, a length near the top of 32 bits does not wrap to a small number.
    const std::size_t padded = (std::size_t{length} + 3) & ~std::size_t{3};
    // The length comes from the sender, so it is held against both the limit and the bytes present
    // before anything is copied.
    if (!ok_ || length > most || padded > bytes_.size()) {
        ok_ = false;
        bytes_ = {};
        return {};
    }
    std::string value(bytes_.substr(0, length));
    bytes_.remove_prefix(padded);
    return value;
}

Xdr_Writer& Xdr_Writer::U32(std::uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    bytes_.append(bytes, 4);
    return *this;
}

Xdr_Writer& Xdr_Writer::Opaque(std::string_view bytes)
{
    U32(static_cast<std::uint32_t>(bytes.size()));
    bytes_.append(bytes);
    // The outer remainder turns a padding of 4 into none: 5 bytes get 3 zeros, 8 bytes get 0.
    bytes_.append((4 - bytes.size() % 4) % 4, '\0');
    return *this;
}

// Fills `call` as it reads, so the xid is already there to answer a Wrong_Rpc_Version. After
// Garbage the fields may hold zeros from reads past the end.
Rpc_Parse Parse_Rpc_Call(std::string_view message, Rpc_Call& call)
{
    Xdr_Reader reader(message);
    call.xid = reader.U32();
    const std::uint32_t type = reader.U32();
    if (!reader.Ok() || (type != Call_Type && type != Reply_Type))
        return Rpc_Parse::Garbage;
    if (type == Reply_Type)
        return Rpc_Parse::Reply;
    const std::uint32_t version = reader.U32();
    call.program = reader.U32();
    call.version = reader.U32();
    call.procedure = reader.U32();
    // Each is a flavor word and an opaque body, read only to get past them to the arguments.
    for (int field = 0; field < 2; ++field) {  // credentials, verifier
        reader.U32();
        reader.Opaque(Longest_Authentication);
    }
    if (!reader.Ok())
        return Rpc_Parse::Garbage;
    if (version != Rpc_Version)
        return Rpc_Parse::Wrong_Rpc_Version;
    call.arguments = reader;
    return Rpc_Parse::Call;
}

std::string Rpc_Reply(std::uint32_t xid, Rpc_Accept status, std::string_view results)
{
    Xdr_Writer reply;
    // After the accepted state come two zeros, the flavor and length of an empty verifier, then
    // the status.
    reply.U32(xid).U32(Reply_Type).U32(Accepted).U32(0).U32(0).U32(static_cast<std::uint32_t>(status));
    std::string bytes = reply.Bytes();
    bytes.append(results);
    return bytes;
}

std::string Rpc_Program_Mismatch(std::uint32_t xid, std::uint32_t version)
{
    // The body is the lowest and the highest version served, here the same one.
    return Rpc_Reply(xid, Rpc_Accept::Program_Mismatch, Xdr_Writer().U32(version).U32(version).Bytes());
}

std::string Rpc_Version_Mismatch(std::uint32_t xid)
{
    return Xdr_Writer()
        .U32(xid)
        .U32(Reply_Type)
        .U32(Denied)
        .U32(Rpc_Mismatch)
        .U32(Rpc_Version)
        .U32(Rpc_Version)
        .Bytes();
}

std::string Rpc_Call_Message(std::uint32_t xid, std::uint32_t program, std::uint32_t version, std::uint32_t procedure,
                             std::string_view arguments)
{
    Xdr_Writer call;
    call.U32(xid).U32(Call_Type).U32(Rpc_Version).U32(program).U32(version).U32(procedure);
    call.U32(0).U32(0).U32(0).U32(0);
    std::string bytes = call.Bytes();
    bytes.append(arguments);
    return bytes;
}

bool Parse_Rpc_Reply(std::string_view message, std::uint32_t xid, Xdr_Reader& results)
{
    Xdr_Reader reader(message);
    // A mismatch skips the remaining reads of this line, leaving the reader out of step; `ours` is
    // then false and the reply is refused whatever follows.
    const bool ours = reader.U32() == xid && reader.U32() == Reply_Type && reader.U32() == Accepted;
    reader.U32();
    reader.Opaque(Longest_Authentication);
    if (!ours || reader.U32() != static_cast<std::uint32_t>(Rpc_Accept::Success) || !reader.Ok())
        return false;
    results = reader;
    return true;
}

std::string Record_Marked(std::string_view message)
{
    // The length shares its word with the flag and so must stay below 2^31. A message of 40 bytes
    // gets the mark 0x80000028.
    std::string record = Xdr_Writer().U32(Last_Fragment | static_cast<std::uint32_t>(message.size())).Bytes();
    record.append(message);
    return record;
}

// One Feed can bring several messages, so a caller repeats this until Need_More. A fragment stays
// in pending_ until all of it has come.
Record_Reader::Outcome Record_Reader::Next(std::string& message)
{
    while (pending_.size() >= 4) {
        const std::uint32_t mark = Big_Endian(pending_.data());
        const std::size_t length = mark & ~Last_Fragment;
        // Judged from the mark alone, before the body is waited for. With a limit of 100, 60 bytes
        // gathered and a mark for 50 more, Claimed gives 110. Nothing is consumed, so the next
        // call ends the same way.
        if (length > longest_ || message_.size() + length > longest_) {
            claimed_ = message_.size() + length;
            return Outcome::Too_Long;
        }
        if (pending_.size() < 4 + length)
            return Outcome::Need_More;
        message_.append(pending_, 4, length);
        pending_.erase(0, 4 + length);
        if ((mark & Last_Fragment) != 0) {
            // After the swap message_ holds the caller's old text, which must go before the next
            // record is gathered.
            message.swap(message_);
            message_.clear();
            return Outcome::Message;
        }
    }
    return Outcome::Need_More;
}
