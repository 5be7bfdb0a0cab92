/*
 * Streams meter events to HTTP clients through responses whose text libmicrohttpd pulls. Serve
 * queues a response, and the library then asks Read, hence Fill, for bytes. Fill hands out the
 * current write and, once that is gone, composes the next one or suspends the connection. The
 * waking thread runs Wake_Clients and resumes a suspended connection when Due, the test Fill
 * itself uses, says there is something to write. mutex_ guards the client list and the clients'
 * fields on both sides.
 */
#include "remote/core/event_stream.h"

#include <linux/sockios.h>
#include <linux/tcp.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>

#include "remote/core/reading_event.h"
#include "remote/core/service_priority.h"

namespace {

// The longest the waking thread sleeps, so that a stop is seen soon.
constexpr std::chrono::milliseconds Longest_Sleep{250};

}  // namespace

Event_Stream::Event_Stream(Reading_Publisher& publisher) : publisher_(publisher)
{
    // Started in the body, when the mutex, the list and the stop flag that the thread uses already
    // exist.
    waker_ = std::thread([this] {
        Serve_Below_The_Meter();
        Wake_Clients();
    });
}

Event_Stream::~Event_Stream()
{
    // Destroying a std::thread that is still joinable ends the program, so the join in Stop has to
    // come first. After an earlier Stop this call does nothing.
    Stop();
}

void Event_Stream::Stop()
{
    if (stopping_.exchange(true))
        return;
    // Joined before mutex_ is taken: the thread locks it in each round, and waiting for it with
    // the lock held would deadlock.
    waker_.join();
    const std::lock_guard lock(mutex_);
    // Fill tests stopping_ and suspends under this same mutex. So a client either sees the stop
    // itself or is found suspended here, and once resumed it gets the end of its stream from Fill.
    for (Client& client : clients_) {
        if (client.suspended) {
            client.suspended = false;
            MHD_resume_connection(client.connection);
        }
    }
}

bool Event_Stream::Serve(MHD_Connection* connection)
{
    Client* client = nullptr;
    {
        const std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        // A std::list never moves its elements, so this pointer stays good for the callbacks while
        // other clients come and go.
        client = &clients_.emplace_back();
        client->stream = this;
        client->connection = connection;
        // A browser that loses the stream asks again after a second.
        client->out = "retry: 1000\n\n";
        // A zero time in `taken` would make a new client look long stalled at its first
        // unacknowledged byte.
        client->refilled = client->taken = Clock::now();
    }
    MHD_Response* response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, &Read, client, &Forget);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/event-stream; charset=utf-8");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
    const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
    // Gives up only our reference; a queued response keeps the library's own. The last one to go
    // calls Forget, which also removes the client if queueing failed.
    MHD_destroy_response(response);
    return queued == MHD_YES;
}

ssize_t Event_Stream::Read(void* client, std::uint64_t, char* buffer, std::size_t most)
{
    Client& self = *static_cast<Client*>(client);
    return self.stream->Fill(self, buffer, most);
}

// Finds the client by address. It locks mutex_, so nothing that holds the mutex may release a
// response.
void Event_Stream::Forget(void* client)
{
    Client* gone = static_cast<Client*>(client);
    Event_Stream& stream = *gone->stream;
    const std::lock_guard lock(stream.mutex_);
    stream.clients_.remove_if([gone](const Client& c) { return &c == gone; });
}

// Works out the balance without storing it: 0.5 tokens refilled 0.1 s ago make 0.5 + 0.1 * 10 =
// 1.5, and after a whole second the cap leaves 2.
double Event_Stream::Tokens(const Client& client, Clock::time_point now)
{
    const std::chrono::duration<double> since = now - client.refilled;
    return std::min(Burst, client.tokens + since.count() * Per_Second);
}

bool Event_Stream::Stalled(Client& client, Clock::time_point now)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(client.connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info == nullptr)
        return false;
    int waiting = 0;
    tcp_info tcp{};
    socklen_t length = sizeof tcp;
    if (ioctl(info->connect_fd, SIOCOUTQ, &waiting) != 0 ||
        getsockopt(info->connect_fd, IPPROTO_TCP, TCP_INFO, &tcp, &length) != 0)
        return false;
    // An empty send queue or a newly acknowledged byte restarts the clock. Only bytes that wait
    // while the acknowledged count stands still let it run on to Stalled_After. A socket that
    // cannot be asked counts as not stalled.
    if (waiting == 0 || tcp.tcpi_bytes_acked != client.acknowledged) {
        client.acknowledged = tcp.tcpi_bytes_acked;
        client.taken = now;
        return false;
    }
    return now - client.taken >= Stalled_After;
}

bool Event_Stream::Due(const Client& client, const Publisher_Summary& summary, Meter_State state, Clock::time_point now,
                       Clock::time_point& next) const
{
    // Sequence 0 stands for no reading yet, which is no news.
    const bool news = !client.state_sent || client.state != state ||
        (summary.latest.sequence != 0 && summary.latest.sequence != client.sequence);
    if (news) {
        const double tokens = Tokens(client, now);
        if (tokens >= 1)
            return true;
        // The wait until a whole token is there: with 0.4 tokens, (1 - 0.4) / 10 = 0.06 s. `next`
        // is only ever lowered, so callers start it at the latest time they accept.
        next = std::min(
            next,
            now +
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>((1 - tokens) / Per_Second)));
    }
    if (now - client.last_write >= Keep_Alive_Every)
        return true;
    next = std::min(next, client.last_write + Keep_Alive_Every);
    return false;
}

ssize_t Event_Stream::Fill(Client& client, char* buffer, std::size_t most)
{
    const std::lock_guard lock(mutex_);
    // A new write is composed only when the last one has gone out whole, so whatever happens
    // meanwhile is gathered into the next.
    if (client.sent == client.out.size()) {
        if (stopping_)
            return MHD_CONTENT_READER_END_OF_STREAM;
        Recent_Readings recent;
        const Publisher_Summary summary = publisher_.Summary(recent);
        const Clock::time_point now = Clock::now();
        const Meter_State state = Meter_State_Of(summary, now);
        // libmicrohttpd drops a client that takes nothing only while it is
        // not suspended; one woken for every reading never is for long.
        if (Stalled(client, now))
            return MHD_CONTENT_READER_END_WITH_ERROR;
        Clock::time_point next = Clock::time_point::max();
        if (!Due(client, summary, state, now, next)) {
            // Flag and suspension change together under mutex_, so the waking thread cannot resume
            // a connection that is not yet suspended. The 0 returned has the library ask again
            // after the resume.
            client.suspended = true;
            MHD_suspend_connection(client.connection);
            return 0;
        }
        client.out.clear();
        client.sent = 0;
        if (!client.state_sent || client.state != state) {
            client.out += "event: meter\ndata: " + Meter_Event_Json(summary, now) + "\n\n";
            client.state = state;
            client.state_sent = true;
        }
        double tokens = Tokens(client, now);
        if (!client.out.empty())
            tokens -= 1;
        const std::uint64_t latest = summary.latest.sequence;
        if (latest != 0 && latest != client.sequence) {
            // Each reading since the last one sent while the pace allows
            // them all, else the newest alone.
            std::uint64_t first = latest;
            const auto held = static_cast<std::uint64_t>(recent.entries.size());
            // With the client at 41, the latest at 43 and 2 tokens left, 42 and 43 both go, if the
            // ring holds that many; 1.9 tokens round down to 1 and only 43 goes. A client at 0 has
            // had no reading and gets the newest alone.
            if (client.sequence != 0 &&
                latest - client.sequence <= std::min(held, static_cast<std::uint64_t>(std::max(0.0, tokens))))
                first = client.sequence + 1;
            for (std::uint64_t sequence = first; sequence <= latest; ++sequence) {
                const Recent_Readings::Entry& entry = recent.entries[sequence % held];
                Publisher_Summary one = summary;
                // The ring reuses its slots, so a slot counts only if it still holds this very
                // sequence.
                if (entry.reading.sequence == sequence) {
                    one.latest = entry.reading;
                    one.latest_steady_ns = entry.steady_ns;
                }
                client.out += "event: reading\ndata: " + Reading_Event_Json(one, now) + "\n\n";
                tokens -= 1;
            }
            client.sequence = latest;
        }
        if (client.out.empty()) {
            client.out = ": keep-alive\n\n";
        } else {
            // A meter event and a reading may leave together on a single token, hence the floor at
            // 0. Balance and time are stored as a pair, as Tokens counts from both; a keep-alive
            // costs nothing and leaves them alone.
            client.tokens = std::max(0.0, tokens);
            client.refilled = now;
        }
        client.last_write = now;
    }
    const std::size_t length = std::min(most, client.out.size() - client.sent);
    client.out.copy(buffer, length, client.sent);
    client.sent += length;
    return static_cast<ssize_t>(length);
}

void Event_Stream::Wake_Clients()
{
    while (!stopping_) {
        // Read before the clients are looked at, so that a change during the round still differs
        // from `seen` when the wait begins.
        const std::uint32_t seen = publisher_.Change_Count();
        const Clock::time_point now = Clock::now();
        Clock::time_point next = now + Longest_Sleep;
        // A client has news that its pace holds back, or there is no client:
        // a new reading wakes no one then.
        bool held_back = false;
        {
            const std::lock_guard lock(mutex_);
            held_back = clients_.empty();
            const Publisher_Summary summary = publisher_.Summary();
            const Meter_State state = Meter_State_Of(summary, now);
            if (state == Meter_State::Connected) {
                // The moment the meter turns silent, unless a reading comes.
                const Clock::time_point stale =
                    Clock::time_point(std::chrono::nanoseconds(summary.latest_steady_ns)) + Fresh_For;
                // With 30 ms of freshness left, the thread wakes after 31 ms instead of 250, in
                // time to send the change of state.
                next = std::min(next, std::max(now, stale) + std::chrono::milliseconds(1));
            }
            for (Client& client : clients_) {
                if (!client.suspended)
                    continue;
                Clock::time_point due = Clock::time_point::max();
                if (Due(client, summary, state, now, due)) {
                    client.suspended = false;
                    MHD_resume_connection(client.connection);
                } else if (due < client.last_write + Keep_Alive_Every) {
                    held_back = true;
                }
                next = std::min(next, due);
            }
        }
        const auto left = next - Clock::now();
        if (held_back)
            std::this_thread::sleep_for(left);
        else
            publisher_.Wait_For_Change(seen, left);
    }
}
