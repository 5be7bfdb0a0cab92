#include "remote/core/metrics_server.h"

#include <microhttpd.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "remote/core/metrics_page.h"
#include "remote/core/process_metrics.h"
#include "remote/core/service_priority.h"

namespace {

// libmicrohttpd's thread, which it starts itself, is put below the meter at
// its first request.
void Lower_Priority_Once()
{
    thread_local bool lowered = false;
    if (!lowered) {
        Serve_Below_The_Meter();
        lowered = true;
    }
}

MHD_Result Reply(MHD_Connection* connection, unsigned status, const std::string& body, const char* content_type,
                 const char* allow = nullptr)
{
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, content_type);
    if (allow != nullptr) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, allow);
    }
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
}

MHD_Result Answer(void* server, MHD_Connection* connection, const char* url, const char* method, const char*,
                  const char*, size_t* upload_size, void** request_state)
{
    Lower_Priority_Once();
    // A body sent with the request is read and ignored before answering.
    if (*request_state == nullptr) {
        *request_state = server;
        return MHD_YES;
    }
    if (*upload_size != 0) {
        *upload_size = 0;
        return MHD_YES;
    }
    const bool get = std::strcmp(method, MHD_HTTP_METHOD_GET) == 0;
    const bool head = std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0;
    if (!get && !head) {
        return Reply(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Only GET and HEAD.\n", "text/plain", "GET, HEAD");
    }
    if (std::strcmp(url, "/metrics") != 0) {
        return Reply(connection, MHD_HTTP_NOT_FOUND, "The metrics are at /metrics.\n", "text/plain");
    }
    return Reply(connection, MHD_HTTP_OK, static_cast<Metrics_Server*>(server)->Page(), Metrics_Server::Content_Type);
}

}  // namespace

Metrics_Server::Metrics_Server(Reading_Publisher& publisher, Instrument_Identity identity,
                               std::function<void(const std::string&)> say)
    : publisher_(publisher),
      identity_(std::move(identity)),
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
        const MHD_socket listener = MHD_quiesce_daemon(daemon_);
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
    daemon_ = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL, 0, nullptr, nullptr, &Answer, this, MHD_OPTION_LISTEN_SOCKET,
        listener, MHD_OPTION_CONNECTION_LIMIT, Http_Limits::Most_Connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        Http_Limits::Most_Per_Address, MHD_OPTION_CONNECTION_TIMEOUT, Http_Limits::Stalled_Seconds,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, Http_Limits::Request_Memory, MHD_OPTION_END);
    if (daemon_ == nullptr) {
        close(listener);
        error = "cannot serve metrics on " + where_;
        return false;
    }
    return true;
}
