#pragma once

#include <memory>
#include <string>

#include "log/log_options.h"
#include "measure/core/reading_board.h"
#include "output/core/metrics_server.h"
#include "output/core/scpi_server.h"

// oscarel-log's network services, as its options ask for them: SCPI and the
// metrics page, both served from the readings the logger publishes.
class Log_Remote_Services {
public:
    ~Log_Remote_Services();

    // False, with `error` set, when an address cannot be listened on.
    // `say` carries the services' own lines to standard error.
    bool Start(const Log_Options& options, const std::function<void(const std::string&)>& say, std::string& error);
    // Where the logger publishes; null when no service runs.
    Reading_Board* Board() { return board_.get(); }

private:
    std::unique_ptr<Reading_Board> board_;
    std::unique_ptr<Scpi_Server> scpi_;
    std::unique_ptr<Metrics_Server> metrics_;
};
