/*
 * Runs a Prometheus server against one target and reads values back from it through a Python
 * script started anew for each query. The constructor writes the configuration and starts the
 * server without waiting for it, so Value_Once repeats its query until the wanted value shows or
 * time runs out. Http_Get stands apart and fetches a single URL with curl.
 */
#include "tests/support/prometheus_server.h"

#include <filesystem>
#include <thread>

#include "tests/support/file_contents.h"
#include "tests/support/visa_client.h"

using namespace std::chrono_literals;

namespace {

std::string Configured(const std::string& folder, const std::string& target)
{
    Write_File(folder + "/prometheus.yml",
               "global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
               "scrape_configs:\n  - job_name: meter\n    static_configs:\n"
               "      - targets: ['" +
                   target + "']\n");
    return folder + "/prometheus.yml";
}

}  // namespace

// port_ is declared before process_, so it is set by the time the listen address is built.
// Configured runs while the arguments are put together, so the file exists before the server
// starts.
Prometheus_Server::Prometheus_Server(const std::string& folder, const std::string& target)
    : port_(Free_Loopback_Port()),
      process_({"/usr/bin/prometheus", "--config.file=" + Configured(folder, target),
                "--storage.tsdb.path=" + folder + "/data", "--web.listen-address=127.0.0.1:" + std::to_string(port_),
                "--log.level=warn"})
{
}

std::optional<std::string> Prometheus_Server::Value_Once(const std::string& query, const std::string& wanted,
                                                         std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::optional<std::string> last;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = -1;
        const std::string value = Run_Command(
            {"/usr/bin/python3", OSCAREL_PROMETHEUS_QUERY, "http://127.0.0.1:" + std::to_string(port_), query},
            &status);
        // A failed or empty query leaves the last value as it was and is simply tried again.
        if (status == 0 && !value.empty()) {
            last = value.substr(0, value.find('\n'));
            if (*last == wanted)
                return last;
        }
        std::this_thread::sleep_for(200ms);
    }
    return last;
}

std::optional<std::string> Http_Get(const std::string& url)
{
    int status = -1;
    // With -f curl exits non-zero on an HTTP error such as 404, so an error page is not returned
    // as a body.
    const std::string body = Run_Command({"curl", "-sf", "--max-time", "10", url}, &status);
    if (status != 0)
        return std::nullopt;
    return body;
}
