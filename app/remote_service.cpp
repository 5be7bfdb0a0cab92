/*
 * Validates the identity texts and the VXI-11 address, then hands the options to the remote
 * services and passes their publisher back. The first fault is printed to stderr and ends the
 * start with false.
 */
#include "app/remote_service.h"

#include <cstdio>
#include <string>
#include <tuple>

#include "app/core/window_options.h"
#include "remote/core/remote_services.h"

namespace {

void Say(const std::string& line)
{
    std::fprintf(stderr, "oscarel: %s\n", line.c_str());
}

}  // namespace

bool Start_Remote_Services(const Window_Options& window_options, Reading_Publisher*& publisher)
{
    // The flag handed to the check is true for the serial alone. An option that was not given is
    // skipped, whereas one given as empty text is still checked.
    for (const auto& [option, text, in_identification] :
         {std::tuple{"--name", window_options.name, false}, std::tuple{"--serial", window_options.serial, true}}) {
        if (!text)
            continue;
        if (const std::string fault = Identity_Text_Fault(option, *text, in_identification); !fault.empty()) {
            Say(fault);
            return false;
        }
    }
    if (window_options.vxi11_address) {
        if (const std::string fault = Vxi11_Address_Fault(*window_options.vxi11_address); !fault.empty()) {
            Say(fault);
            return false;
        }
    }
    Remote_Options options;
    // An option left out and one given empty both become an empty address from here on.
    options.scpi_address = window_options.scpi_address.value_or("");
    options.metrics_address = window_options.metrics_address.value_or("");
    options.vxi11_address = window_options.vxi11_address.value_or("");
    options.hislip_address = window_options.hislip_address.value_or("");
    options.identity =
        Program_Identity(OSCAREL_VERSION, window_options.name.value_or(""), window_options.serial.value_or(""));
    // Serves until the process ends; the process ends without unwinding.
    auto* services = new Remote_Services();
    std::string error;
    if (!services->Start(options, Say, error)) {
        Say(error);
        return false;
    }
    // Reached after a successful start alone, so on failure the caller's pointer keeps its value.
    publisher = services->Publisher();
    return true;
}
