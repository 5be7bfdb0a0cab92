#include "app/remote_service.h"

#include <cstdio>
#include <string>

#include "remote/core/remote_services.h"

namespace {

void Say(const std::string& line)
{
    std::fprintf(stderr, "oscarel: %s\n", line.c_str());
}

const char* const Usage =
    "(usage: oscarel [--scpi [ADDRESS:]PORT] [--http [ADDRESS:]PORT] [--vxi11[=ADDRESS]] [--hislip [ADDRESS:]PORT] "
    "[--name TEXT] "
    "[--serial TEXT])";

}  // namespace

bool Start_Remote_Services(const QStringList& arguments, Reading_Publisher*& publisher)
{
    Remote_Options options;
    std::string name;
    std::string serial;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // "--option VALUE" or "--option=VALUE".
        std::string option = arguments[i].toStdString();
        std::string value;
        bool has_value = false;
        if (const auto equals = option.find('='); option.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
            has_value = true;
        } else if (option == "--vxi11") {
            options.vxi11_address = "127.0.0.1";
            continue;
        } else if (i + 1 < arguments.size()) {
            value = arguments[i + 1].toStdString();
        }
        const bool takes_value = option == "--scpi" || option == "--http" || option == "--metrics" ||
            option == "--vxi11" || option == "--hislip" || option == "--name" || option == "--serial";
        if (!takes_value || (!has_value && i + 1 >= arguments.size())) {
            Say("unknown argument \"" + arguments[i].toStdString() + "\" " + Usage);
            return false;
        }
        if (!has_value)
            ++i;
        std::string fault;
        if (option == "--scpi") {
            options.scpi_address = value;
        } else if (option == "--http" || option == "--metrics") {
            // The metrics page's own option of old names the same server.
            if (!options.http_address.empty() && options.http_address != value)
                fault = "--http and --metrics name one server: give it one address";
            options.http_address = value;
        } else if (option == "--hislip") {
            options.hislip_address = value;
        } else if (option == "--vxi11") {
            fault = Vxi11_Address_Fault(value);
            options.vxi11_address = value;
        } else if (option == "--name") {
            fault = Identity_Text_Fault(option, value, false);
            name = value;
        } else {
            fault = Identity_Text_Fault(option, value, true);
            serial = value;
        }
        if (!fault.empty()) {
            Say(fault);
            return false;
        }
    }
    options.identity = Program_Identity(OSCAREL_VERSION, name, serial);
    // Serves until the process ends; the process ends without unwinding.
    auto* services = new Remote_Services();
    std::string error;
    if (!services->Start(options, Say, error)) {
        Say(error);
        return false;
    }
    publisher = services->Publisher();
    return true;
}
