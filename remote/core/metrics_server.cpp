/*
 * Answers HTTP requests about the readings through libmicrohttpd. Start opens a listening socket
 * and gives it to a daemon whose own thread calls Answer with this server as its context. Answer
 * turns away methods other than GET and HEAD, takes a summary from the publisher and picks a page
 * by its exact path; Reply then queues the finished body, while /events is handed to the event
 * stream, which keeps the connection. The destructor ends these in a fixed order: no new
 * connections, then the event stream, then the daemon.
 */
#include "remote/core/metrics_server.h"

#include <microhttpd.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <utility>

#include "remote/core/live_page.h"
#include "remote/core/lxi_identification.h"
#include "remote/core/metrics_page.h"
#include "remote/core/process_metrics.h"
#include "remote/core/reading_event.h"
#include "remote/core/service_priority.h"

namespace {

// libmicrohttpd's thread, which it starts itself, is put below the meter at
// its first request.
void Lower_Priority_Once()
{
    // The flag is per thread because the priority belongs to the thread that runs Answer, not to
    // the one that called Start. After the first request the call costs a single test.
    thread_local bool lowered = false;
    if (!lowered) {
        Serve_Below_The_Meter();
        lowered = true;
    }
}

MHD_Result Reply(MHD_Connection* connection, unsigned status, const std::string& body, const char* content_type,
                 const char* allow = nullptr)
{
    // The body is often a temporary of the caller and is gone before the daemon sends it, so the
    // library has to copy it. The const_cast only meets the signature, which takes a plain void
    // pointer.
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, content_type);
    if (allow != nullptr) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, allow);
    }
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    // Queueing takes a reference of its own, so this drops ours and the response lives until it is
    // sent. If queueing failed, it is freed here.
    MHD_destroy_response(response);
    return queued;
}

// "bench.local" of "bench.local:8080", "[::1]" of "[::1]:8080".
std::string Host_Of(const std::string& host_and_port)
{
    // In "[::1]:8080" the last colon, at index 5, has no bracket after it, so the cut leaves
    // "[::1]". In "[::1]" the last colon, at index 2, is inside the address and a bracket follows,
    // so the text is returned whole.
    const std::size_t colon = host_and_port.rfind(':');
    if (colon == std::string::npos || host_and_port.find(']', colon) != std::string::npos)
        return host_and_port;
    return host_and_port.substr(0, colon);
}

// The library calls this several times for one request: first with the headers, then once for each
// piece of a body, and last with an upload size of zero, when the answer is due.
MHD_Result Answer(void* server, MHD_Connection* connection, const char* url, const char* method, const char*,
                  const char*, size_t* upload_size, void** request_state)
{
    Lower_Priority_Once();
    // A body sent with the request is read and ignored before answering.
    if (*request_state == nullptr) {
        *request_state = server;
        // The state pointer is only a mark that the first call has been made. It points at the
        // server, so there is nothing to free when the request ends.
        return MHD_YES;
    }
    // Setting the size to zero tells the library that the piece was consumed; left as it was, the
    // same bytes would be offered again.
    if (*upload_size != 0) {
        *upload_size = 0;
        return MHD_YES;
    }
    const bool get = std::strcmp(method, MHD_HTTP_METHOD_GET) == 0;
    // HEAD takes the same way as GET below: the library sends the headers with the length of the
    // body and leaves the body out.
    const bool head = std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0;
    if (!get && !head) {
        return Reply(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Only GET and HEAD.\n", "text/plain", "GET, HEAD");
    }
    auto& self = *static_cast<Metrics_Server*>(server);
    // One copy serves the rest of this call, so the check for a first reading and the JSON built
    // after it speak of the same reading. Page takes its own copy.
    const Publisher_Summary summary = self.Publisher().Summary();
    const std::string_view path = url;
    // The client's name for this server, the VISA strings and links given
    // to it name the instrument so.
    const char* host_header = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST);
    // The identification gets the host with its port, the VISA strings get it without. A request
    // may lack the header: then the first falls back to the listening address and the second stays
    // empty.
    const std::string host = host_header != nullptr ? host_header : self.Where();
    const std::string visa_host = host_header != nullptr ? Host_Of(host_header) : std::string();
    if (path == "/metrics")
        return Reply(connection, MHD_HTTP_OK, self.Page(), Metrics_Server::Content_Type);
    if (path == "/")
        return Reply(connection, MHD_HTTP_OK,
                     Live_Page(summary, self.Identity(), self.Resources(visa_host), std::chrono::steady_clock::now()),
                     "text/html; charset=utf-8");
    // The stream answers on the connection itself, so nothing is queued here. MHD_NO makes the
    // library close the connection.
    if (path == "/events")
        return self.Events().Serve(connection) ? MHD_YES : MHD_NO;
    if (path == "/reading.json") {
        if (summary.latest.sequence == 0)
            return Reply(connection, MHD_HTTP_SERVICE_UNAVAILABLE,
                         "{\"error\":\"no reading yet: the meter has sent none since the program started\"}\n",
                         "application/json");
        return Reply(connection, MHD_HTTP_OK, Reading_Event_Json(summary, std::chrono::steady_clock::now()) + "\n",
                     "application/json");
    }
    if (path == "/lxi/identification")
        return Reply(connection, MHD_HTTP_OK, Lxi_Identification(self.Identity(), self.Resources(visa_host), host),
                     "text/xml; charset=utf-8");
    return Reply(connection, MHD_HTTP_NOT_FOUND,
                 "Not here. The live page is at /, the readings at /events and /reading.json, the metrics at "
                 "/metrics, the identification at /lxi/identification.\n",
                 "text/plain");
}

}  // namespace

Metrics_Server::Metrics_Server(Reading_Publisher& publisher, Instrument_Identity identity,
                               std::function<std::vector<std::string>(const std::string& host)> resources,
                               std::function<void(const std::string&)> say)
    : publisher_(publisher),
      identity_(std::move(identity)),
      resources_(std::move(resources)),
      events_(publisher),
      say_(std::move(say))
{
}

std::string Metrics_Server::Page() const
{
    return Metrics_Page(publisher_.Summary(), std::chrono::steady_clock::now(), identity_) + Process_Metrics();
}

Metrics_Server::~Metrics_Server()
{
    if (daemon_ != nullptr) {
        // This stops accepting while open connections go on, and gives the listening socket back
        // to us, which is why it is closed below.
        const MHD_socket listener = MHD_quiesce_daemon(daemon_);
        // The library requires that no connection is still suspended when the daemon stops, so the
        // event stream ends first. Stopping then joins the daemon's thread, after which Answer can
        // no longer use the members.
        events_.Stop();
        MHD_stop_daemon(daemon_);
        if (listener != MHD_INVALID_SOCKET) {
            close(listener);
        }
    }
}

bool Metrics_Server::Start(const Listen_Address& address, std::string& error)
{
    const int listener = Open_Listener(address, where_, error);
    if (listener < 0) {
        return false;
    }
    // The port is 0 because the socket is already open, and the null policy accepts clients from
    // any address. Answer gets `this`, so the object must stay in place while the daemon runs. The
    // options are variadic and read by type: the limits must be unsigned int and the memory limit
    // size_t, as Http_Limits declares them, with MHD_OPTION_END last.
    daemon_ = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &Answer, this,
        MHD_OPTION_LISTEN_SOCKET, listener, MHD_OPTION_CONNECTION_LIMIT, Http_Limits::Most_Connections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, Http_Limits::Most_Per_Address, MHD_OPTION_CONNECTION_TIMEOUT,
        Http_Limits::Stalled_Seconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT, Http_Limits::Request_Memory, MHD_OPTION_END);
    if (daemon_ == nullptr) {
        close(listener);
        error = "cannot serve HTTP on " + where_;
        return false;
    }
    return true;
}
