#include "app/remote_service.h"

#include <cstdio>
#include <string>

#include "measure/core/reading_board.h"
#include "output/core/remote_announcement.h"
#include "output/core/scpi_server.h"

namespace {

void Say(const std::string& line)
{
    std::fprintf(stderr, "oscarel: %s\n", line.c_str());
}

}  // namespace

bool Start_Remote_Services(const QStringList& arguments, Reading_Board*& board)
{
    std::string scpi;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--scpi") && i + 1 < arguments.size()) {
            scpi = arguments[++i].toStdString();
        } else {
            Say("unknown argument \"" + arguments[i].toStdString() + "\" (usage: oscarel [--scpi [ADDRESS:]PORT])");
            return false;
        }
    }
    if (scpi.empty()) {
        return true;
    }
    std::string error;
    const auto address = Parse_Listen_Address(scpi, error);
    if (!address) {
        Say("--scpi: " + error);
        return false;
    }
    board = new Reading_Board();
    // Serves until the process ends; the process ends without unwinding.
    auto* server = new Scpi_Server(*board, System_Clock(), OSCAREL_VERSION, Say);
    if (!server->Start(*address, error)) {
        Say("--scpi: " + error);
        return false;
    }
    Say(Remote_Announcement("SCPI", server->Where()));
    return true;
}
