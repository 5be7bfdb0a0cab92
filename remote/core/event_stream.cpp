#include "remote/core/event_stream.h"

#include <microhttpd.h>

#include <algorithm>
#include <cstring>

#include "remote/core/reading_event.h"
#include "remote/core/service_priority.h"

namespace {

// The longest the waking thread sleeps, so that a stop is seen soon.
constexpr std::chrono::milliseconds Longest_Sleep{250};

}  // namespace

Event_Stream::Event_Stream(Reading_Publisher& publisher) : publisher_(publisher)
{
    waker_ = std::thread([this] {
        Serve_Below_The_Meter();
        Wake_Clients();
    });
}

Event_Stream::~Event_Stream()
{
    Stop();
}

void Event_Stream::Stop()
{
    if (stopping_.exchange(true))
        return;
    waker_.join();
    const std::lock_guard lock(mutex_);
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
        client = &clients_.emplace_back();
        client->stream = this;
        client->connection = connection;
        // A browser that loses the stream asks again after a second.
        client->out = "retry: 1000\n\n";
    }
    MHD_Response* response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, &Read, client, &Forget);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/event-stream; charset=utf-8");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
    const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return queued == MHD_YES;
}

ssize_t Event_Stream::Read(void* client, std::uint64_t, char* buffer, std::size_t most)
{
    Client& self = *static_cast<Client*>(client);
    return self.stream->Fill(self, buffer, most);
}

void Event_Stream::Forget(void* client)
{
    Client* gone = static_cast<Client*>(client);
    Event_Stream& stream = *gone->stream;
    const std::lock_guard lock(stream.mutex_);
    stream.clients_.remove_if([gone](const Client& c) { return &c == gone; });
}

bool Event_Stream::Due(const Client& client, const Publisher_Summary& summary, Meter_State state,
                       Clock::time_point now, Clock::time_point& next) const
{
    const bool news = !client.state_sent || client.state != state ||
                      (summary.latest.sequence != 0 && summary.latest.sequence != client.sequence);
    if (news) {
        if (now - client.slot >= Least_Gap)
            return true;
        next = std::min(next, client.slot + Least_Gap);
    }
    if (now - client.last_write >= Keep_Alive_Every)
        return true;
    next = std::min(next, client.last_write + Keep_Alive_Every);
    return false;
}

ssize_t Event_Stream::Fill(Client& client, char* buffer, std::size_t most)
{
    const std::lock_guard lock(mutex_);
    if (client.sent == client.out.size()) {
        if (stopping_)
            return MHD_CONTENT_READER_END_OF_STREAM;
        const Publisher_Summary summary = publisher_.Summary();
        const double now_unix = Unix_Seconds_Now();
        const Meter_State state = Meter_State_Of(summary, now_unix);
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        if (!Due(client, summary, state, now, next)) {
            client.suspended = true;
            MHD_suspend_connection(client.connection);
            return 0;
        }
        client.out.clear();
        client.sent = 0;
        if (!client.state_sent || client.state != state) {
            client.out += "event: meter\ndata: " + Meter_Event_Json(summary, now_unix) + "\n\n";
            client.state = state;
            client.state_sent = true;
        }
        Clock::time_point moment = now;
        if (summary.latest.sequence != 0 && summary.latest.sequence != client.sequence) {
            client.out += "event: reading\ndata: " + Reading_Event_Json(summary, now_unix) + "\n\n";
            client.sequence = summary.latest.sequence;
            const double age = std::max(0.0, now_unix - summary.latest_unix_seconds);
            moment = now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(age));
        }
        if (client.out.empty())
            client.out = ": keep-alive\n\n";
        else
            client.slot = std::max(client.slot + Least_Gap, moment);
        client.last_write = now;
    }
    const std::size_t length = std::min(most, client.out.size() - client.sent);
    std::memcpy(buffer, client.out.data() + client.sent, length);
    client.sent += length;
    return static_cast<ssize_t>(length);
}

void Event_Stream::Wake_Clients()
{
    while (!stopping_) {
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
            const double now_unix = Unix_Seconds_Now();
            const Meter_State state = Meter_State_Of(summary, now_unix);
            if (state == Meter_State::Connected && summary.latest.sequence != 0) {
                // The moment the meter turns silent, unless a reading comes.
                const auto left = std::chrono::duration<double>(summary.latest_unix_seconds + Stale_After_Seconds -
                                                                now_unix + 0.001);
                next = std::min(next, now + std::chrono::duration_cast<Clock::duration>(left));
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
