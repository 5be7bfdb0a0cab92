// Any bytes a VXI-11 or portmapper client may send over TCP, cut into
// chunks as the network may cut them: the record marking never yields a
// message longer than its limit, once too long it stays too long, and every
// call the parser takes gets a reply that reads back as the answer to it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "remote/core/onc_rpc.h"
#include "remote/core/rpc_portmapper.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t Longest = 4096;
    if (size == 0)
        return 0;
    // The first byte says how long the stream's chunks are.
    const std::size_t chunk = data[0] % 64 + 1;
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    Record_Reader records(Longest);
    const Rpc_Mapping mapping{0x0607AF, 1, 40123};
    bool too_long = false;
    while (!input.empty() && !too_long) {
        const std::size_t take = std::min(chunk, input.size());
        records.Feed(input.data(), take);
        input.remove_prefix(take);
        std::string message;
        for (;;) {
            const Record_Reader::Outcome outcome = records.Next(message);
            if (outcome == Record_Reader::Outcome::Need_More)
                break;
            if (outcome == Record_Reader::Outcome::Too_Long) {
                Fuzz_Check(records.Claimed() > Longest, "a record called too long within the limit");
                Fuzz_Check(records.Next(message) == Record_Reader::Outcome::Too_Long, "a too long record forgotten");
                too_long = true;
                break;
            }
            Fuzz_Check(message.size() <= Longest, "a message longer than the limit");
            Rpc_Call call;
            if (Parse_Rpc_Call(message, call) != Rpc_Parse::Call)
                continue;
            const std::string reply = Portmapper_Answer(call, mapping);
            Xdr_Reader results;
            const bool success = Parse_Rpc_Reply(reply, call.xid, results);
            Fuzz_Check(!success ||
                           (call.program == Rpc_Portmapper::Program && call.version == Rpc_Portmapper::Version &&
                            call.procedure <= 4),
                       "a call of another program or procedure answered as served");
            Rpc_Call echo;
            Fuzz_Check(Parse_Rpc_Call(reply, echo) == Rpc_Parse::Reply && echo.xid == call.xid,
                       "a reply that does not read back as the reply to its call");
        }
    }
    return 0;
}
