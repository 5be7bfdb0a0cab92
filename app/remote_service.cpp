#include "app/remote_service.h"

#include <cstdio>
#include <string>

#include "measure/core/reading_board.h"
#include "output/core/metrics_server.h"
#include "output/core/remote_announcement.h"
#include "output/core/scpi_server.h"

namespace {

void Say(const std::string& line)
{
    std::fprintf(stderr, "oscarel: %s\n", line.c_str());
}

// Starts one service on the board; false after saying why.
template <typename Server, typename... Extra>
bool Serve(const std::string& option, const std::string& where, const char* service, Reading_Board& board,
           Extra&&... extra)
{
    std::string error;
    const auto address = Parse_Listen_Address(where, error);
    if (!address) {
        Say(option + ": " + error);
        return false;
    }
    // Serves until the process ends; the process ends without unwinding.
    auto* server = new Server(board, std::forward<Extra>(extra)...);
    if (!server->Start(*address, error)) {
        Say(option + ": " + error);
        return false;
    }
    Say(Remote_Announcement(service, server->Where()));
    return true;
}

}  // namespace

bool Start_Remote_Services(const QStringList& arguments, Reading_Board*& board)
{
    std::string scpi;
    std::string metrics;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--scpi") && i + 1 < arguments.size()) {
            scpi = arguments[++i].toStdString();
        } else if (arguments[i] == QLatin1String("--metrics") && i + 1 < arguments.size()) {
            metrics = arguments[++i].toStdString();
        } else {
            Say("unknown argument \"" + arguments[i].toStdString() +
                "\" (usage: oscarel [--scpi [ADDRESS:]PORT] [--metrics [ADDRESS:]PORT])");
            return false;
        }
    }
    if (scpi.empty() && metrics.empty()) {
        return true;
    }
    board = new Reading_Board();
    if (!scpi.empty() && !Serve<Scpi_Server>("--scpi", scpi, "SCPI", *board, System_Clock(), OSCAREL_VERSION, Say)) {
        return false;
    }
    return metrics.empty() || Serve<Metrics_Server>("--metrics", metrics, "metrics", *board, Say);
}
