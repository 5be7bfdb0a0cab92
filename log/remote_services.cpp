/*
 * Creates one reading board and puts up to two servers on it, according to which addresses the
 * options give. Start sets the board's scaling before a server can query it. The destructor marks
 * the board as not live first, which ends waits in Reading_Board::Next before the servers are
 * destroyed.
 */
#include "log/remote_services.h"

#include "output/core/remote_announcement.h"

#ifndef OSCAREL_VERSION
#define OSCAREL_VERSION "unknown"
#endif

Log_Remote_Services::~Log_Remote_Services()
{
    // Clients waiting for the next reading are answered before the servers
    // wait for their threads.
    if (board_)
        board_->Set_Live(false);
}

bool Log_Remote_Services::Start(const Log_Options& options, const std::function<void(const std::string&)>& say,
                                std::string& error)
{
    // Without an address no board is made, so Board() stays null and the start counts as
    // successful.
    if (options.scpi_address.empty() && options.metrics_address.empty())
        return true;
    board_ = std::make_unique<Reading_Board>();
    board_->Set_Scaling({options.impedance, options.zero_dbm});
    if (!options.scpi_address.empty()) {
        const auto address = Parse_Listen_Address(options.scpi_address, error);
        scpi_ = std::make_unique<Scpi_Server>(*board_, System_Clock(), OSCAREL_VERSION, say);
        // A failed parse skips Start, so the parser's text is the one that gets the prefix.
        if (!address || !scpi_->Start(*address, error)) {
            error = "--scpi: " + error;
            return false;
        }
        say(Remote_Announcement("SCPI", scpi_->Where()));
    }
    if (!options.metrics_address.empty()) {
        const auto address = Parse_Listen_Address(options.metrics_address, error);
        metrics_ = std::make_unique<Metrics_Server>(*board_, say);
        if (!address || !metrics_->Start(*address, error)) {
            error = "--metrics: " + error;
            return false;
        }
        say(Remote_Announcement("metrics", metrics_->Where()));
    }
    return true;
}
