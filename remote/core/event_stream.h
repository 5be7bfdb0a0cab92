#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include <sys/types.h>

#include "remote/core/meter_state.h"
#include "remote/core/reading_publisher.h"

struct MHD_Connection;
struct MHD_Response;

// GET /events: Server-Sent Events of the published readings for every
// client of the HTTP server. A client gets the latest reading and the
// meter's state at once, then an event per reading ("reading") and per
// change of the meter's state ("meter"), at most 10 a second (the newest
// reading wins), and a comment every 15 s while nothing happens.
//
// A client with nothing to get is suspended in libmicrohttpd, so it costs
// neither a thread nor a poll; a thread of ours at the idle priority wakes
// the clients that have something due. The program that publishes never
// waits for it.
class Event_Stream {
public:
    explicit Event_Stream(Reading_Publisher& publisher);
    ~Event_Stream();
    Event_Stream(const Event_Stream&) = delete;
    Event_Stream& operator=(const Event_Stream&) = delete;

    // The streaming response for one client's connection, queued on it.
    bool Serve(MHD_Connection* connection);
    // Before the server stops: every client is woken and its stream ended.
    void Stop();

    static constexpr double Per_Second = 10;
    static constexpr double Burst = 2;
    // A client that has taken nothing of what waits for it for this long is dropped.
    static constexpr std::chrono::seconds Stalled_After{10};
    static constexpr std::chrono::seconds Keep_Alive_Every{15};

private:
    using Clock = std::chrono::steady_clock;
    struct Client {
        Event_Stream* stream = nullptr;
        MHD_Connection* connection = nullptr;
        std::string out;  // what is still to go of the latest write
        std::size_t sent = 0;
        std::uint64_t sequence = 0;  // of the latest reading sent
        Meter_State state{};
        bool state_sent = false;
        // The client's pace: a token an event, 10 a second, at most 2 held
        // over, so that a record that came late and the next on time both go.
        double tokens = Burst;
        Clock::time_point refilled{};
        // Whether the client takes what is sent: what it had acknowledged,
        // and when it last took a byte (or had nothing waiting).
        std::uint64_t acknowledged = 0;
        Clock::time_point taken{};
        Clock::time_point last_write{};
        bool suspended = false;
    };
    static ssize_t Read(void* client, std::uint64_t position, char* buffer, std::size_t most);
    static void Forget(void* client);
    ssize_t Fill(Client& client, char* buffer, std::size_t most);
    // Whether the client has an event or a keep-alive due, and when the next
    // one will be due otherwise.
    bool Due(const Client& client, const Publisher_Summary& summary, Meter_State state, Clock::time_point now,
             Clock::time_point& next) const;
    void Wake_Clients();
    // The tokens the client has now.
    static double Tokens(const Client& client, Clock::time_point now);
    // Whether the client has taken nothing for Stalled_After while bytes wait for it.
    static bool Stalled(Client& client, Clock::time_point now);

    Reading_Publisher& publisher_;
    std::mutex mutex_;
    std::list<Client> clients_;
    std::atomic<bool> stopping_{false};
    std::thread waker_;
};
