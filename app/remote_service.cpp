#include "app/remote_service.h"

#include <cstdio>
#include <string>

#include "remote/core/remote_services.h"

namespace {

void Say(const std::string& line)
{
    std::fprintf(stderr, "oscarel: %s\n", line.c_str());
}

}  // namespace

bool Start_Remote_Services(const QStringList& arguments, Reading_Publisher*& publisher)
{
    std::string scpi;
    std::string http;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--scpi") && i + 1 < arguments.size()) {
            scpi = arguments[++i].toStdString();
        } else if ((arguments[i] == QLatin1String("--http") || arguments[i] == QLatin1String("--metrics")) &&
                   i + 1 < arguments.size()) {
            const std::string address = arguments[++i].toStdString();
            if (!http.empty() && http != address) {
                Say("--http and --metrics name one server: give it one address");
                return false;
            }
            http = address;
        } else {
            Say("unknown argument \"" + arguments[i].toStdString() +
                "\" (usage: oscarel [--scpi [ADDRESS:]PORT] [--http [ADDRESS:]PORT])");
            return false;
        }
    }
    // Serves until the process ends; the process ends without unwinding.
    auto* services = new Remote_Services();
    std::string error;
    if (!services->Start(scpi, http, Program_Scaling{}, OSCAREL_VERSION, Say, error)) {
        Say(error);
        return false;
    }
    publisher = services->Publisher();
    return true;
}
