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

bool Start_Remote_Services(const std::string& scpi, const std::string& metrics, Reading_Publisher*& publisher)
{
    // Serves until the process ends; the process ends without unwinding.
    auto* services = new Remote_Services();
    std::string error;
    if (!services->Start(scpi, metrics, Program_Scaling{}, OSCAREL_VERSION, Say, error)) {
        Say(error);
        return false;
    }
    publisher = services->Publisher();
    return true;
}
