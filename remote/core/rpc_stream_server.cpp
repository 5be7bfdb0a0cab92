/*
 * Serves ONC RPC calls over TCP. For each client, Serve feeds the received bytes to a
 * Record_Reader, parses the whole messages it gives back, and passes calls to that client's
 * Rpc_Connection, sending each reply before it takes the next message. It ends when the client
 * closes, Wait_Readable returns false, or the data or the socket fails.
 */
#include "remote/core/rpc_stream_server.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "app/core/number_text.h"

Rpc_Stream_Server::Rpc_Stream_Server(std::string service, std::size_t longest_message, Connection_Maker make,
                                     std::function<void(const std::string&)> say)
    : longest_(longest_message),
      make_(std::move(make)),
      server_(std::move(service), std::move(say))
{
}

bool Rpc_Stream_Server::Start(const Listen_Address& address, std::string& error)
{
    return server_.Start(
        address, [this](int fd, const std::string& peer) { Serve(fd, peer); }, error);
}

void Rpc_Stream_Server::Serve(int fd, const std::string& peer)
{
    // Owned by this call, so what it keeps for the client goes with every return below.
    const std::unique_ptr<Rpc_Connection> connection = make_(peer);
    Record_Reader records(longest_);
    char chunk[16384];
    while (server_.Wait_Readable(fd)) {
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        records.Feed(chunk, static_cast<std::size_t>(n));
        std::string message;
        // One recv can bring several records or a part of one. All complete ones are answered
        // before waiting again, or a call already received would wait for the client's next bytes.
        for (;;) {
            const Record_Reader::Outcome outcome = records.Next(message);
            if (outcome == Record_Reader::Outcome::Need_More)
                break;
            if (outcome == Record_Reader::Outcome::Too_Long) {
                Say("closed " + peer + ": it sent a record of " + Format_Integer(records.Claimed()) +
                    " bytes, more than " + Format_Integer(longest_) + " (not ONC RPC, or too long a message)");
                return;
            }
            Rpc_Call call;
            // Stays empty when nothing is to be sent, which Answer may also choose.
            std::optional<std::string> reply;
            switch (Parse_Rpc_Call(message, call)) {
            case Rpc_Parse::Call:
                reply = connection->Answer(call);
                break;
            case Rpc_Parse::Wrong_Rpc_Version:
                // The client is told of the mismatch and the connection stays open.
                reply = Rpc_Version_Mismatch(call.xid);
                break;
            case Rpc_Parse::Reply:
                // No call was sent to this client, so a reply from it is passed over.
                break;
            case Rpc_Parse::Garbage:
                Say("closed " + peer + ": what it sent is not ONC RPC");
                return;
            }
            if (reply && !Send_All(fd, Record_Marked(*reply))) {
                Say("lost " + peer + ": " + std::strerror(errno));
                return;
            }
        }
    }
}
