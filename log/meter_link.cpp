#include "log/meter_link.h"

#include <cerrno>
#include <cstring>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "measure/core/device_openers.h"

namespace {

std::string Listed(const std::vector<std::string>& openers)
{
    std::string text;
    for (const std::string& opener : openers)
        text += (text.empty() ? "" : ", ") + opener;
    return text;
}

Open_Outcome Not_A_Terminal(const std::string& path, std::string& message)
{
    message = path + " is not a terminal; oscarel-log reads only a serial port (or a pseudo-terminal)";
    return Open_Outcome::Not_Terminal;
}

}  // namespace

Meter_Link::Meter_Link(std::string device, bool force) : path_(Map_Device_Name(device)), force_(force)
{
    port_.Device = std::move(device);
}

Meter_Link::~Meter_Link()
{
    Close();
}

Open_Outcome Meter_Link::Open(std::string& message)
{
    const auto in_use = [&](const std::vector<std::string>& openers) {
        message = path_ + " is already open in another program (" + Listed(openers) +
            "); two readers would each get only some of the records. End it, or use --force.";
        return Open_Outcome::In_Use;
    };
    // Looked at before opening: opening a FIFO is felt by its writer.
    struct stat device {};
    if (::stat(path_.c_str(), &device) == 0 && !S_ISCHR(device.st_mode))
        return Not_A_Terminal(path_, message);
    // Looked at before opening, since opening flushes what the other
    // program has not read yet.
    if (!force_) {
        if (const auto openers = Other_Openers(path_); !openers.empty())
            return in_use(openers);
    }
    try {
        port_.Open();
    } catch (const Serial_Error& error) {
        const int number = error.Error_Number();
        message = "cannot open " + path_ + ": " + std::strerror(number);
        if (number == ENOENT || number == ENXIO || number == ENODEV) {
            return Open_Outcome::Missing;
        }
        if (number == EACCES || number == EPERM) {
            message += " (on Debian, serial devices belong to the dialout group: sudo adduser $USER dialout, "
                       "then log in again)";
            return Open_Outcome::No_Permission;
        }
        if (number == EBUSY) {
            message = path_ + " is held for exclusive use by another program (another oscarel-log?)";
            return Open_Outcome::In_Use;
        }
        return Open_Outcome::Failed;
    }
    if (::isatty(port_.Handle()) != 1) {
        port_.Close();
        return Not_A_Terminal(path_, message);
    }
    if (!force_) {
        ::ioctl(port_.Handle(), TIOCEXCL);
        // Someone may have opened it between the look and the claim.
        if (const auto openers = Other_Openers(path_); !openers.empty()) {
            Close();
            return in_use(openers);
        }
    }
    return Open_Outcome::Open;
}

void Meter_Link::Close()
{
    if (!port_.Active())
        return;
    // The claim outlives our descriptor while another holds the device (a
    // pseudo-terminal's own end does), which would lock us out of reopening.
    if (!force_)
        ::ioctl(port_.Handle(), TIOCNXCL);
    port_.Close();
}
