/*
 * Finds who else has a character device open by walking /proc: for each numeric process directory
 * it examines the open descriptors and compares device numbers with that of the path. Comparing
 * numbers rather than names finds the device under another node name too. For a pseudo-terminal it
 * also looks for the master side, so that the process at the far end is left out. The answer is a
 * snapshot; processes may start, exit or close descriptors during the walk.
 */
#include "measure/core/device_openers.h"

#include <cctype>
#include <fstream>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The ptmx multiplexer: every pseudo-terminal master is a descriptor of it.
const dev_t Ptmx_Device = makedev(5, 2);

// Unix98 pseudo-terminal slaves have majors 136 to 143.
bool Pty_Index(dev_t device, long& index)
{
    const unsigned int major_number = major(device);
    if (major_number < 136 || major_number > 143)
        return false;
    // Each major covers 256 slaves: major 137, minor 3 gives 259.
    index = (static_cast<long>(major_number) - 136) * 256 + static_cast<long>(minor(device));
    return true;
}

bool All_Digits(const char* text)
{
    if (*text == '\0')
        return false;
    for (; *text != '\0'; ++text) {
        if (!std::isdigit(static_cast<unsigned char>(*text)))
            return false;
    }
    return true;
}

// Since Linux 5.3 a ptmx descriptor's fdinfo names its pseudo-terminal.
bool Is_Master_Of(const std::string& process, const std::string& descriptor, long index)
{
    std::ifstream info(process + "/fdinfo/" + descriptor);
    std::string line;
    const std::string key = "tty-index:";
    while (std::getline(info, line)) {
        if (line.compare(0, key.size(), key) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10) == index;
    }
    // Without the key the master goes unrecognized, and a process holding both sides is listed.
    return false;
}

std::string Command_Name(const std::string& process)
{
    std::ifstream comm(process + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

std::vector<std::string> Other_Openers(const std::string& path)
{
    std::vector<std::string> openers;
    struct stat device {};
    if (::stat(path.c_str(), &device) != 0 || !S_ISCHR(device.st_mode))
        return openers;
    long pty_index = -1;
    const bool pty = Pty_Index(device.st_rdev, pty_index);

    DIR* processes = ::opendir("/proc");
    if (processes == nullptr)
        return openers;
    const std::string self = std::to_string(::getpid());
    while (const dirent* entry = ::readdir(processes)) {
        if (!All_Digits(entry->d_name) || self == entry->d_name)
            continue;
        const std::string process = std::string("/proc/") + entry->d_name;
        DIR* descriptors = ::opendir((process + "/fd").c_str());
        if (descriptors == nullptr)
            continue;
        // Both flags are gathered over the whole descriptor list, since the slave may be listed
        // before the master.
        bool holds_device = false;
        bool holds_master = false;
        while (const dirent* fd = ::readdir(descriptors)) {
            if (!All_Digits(fd->d_name))
                continue;
            struct stat target {};
            // stat follows the link to the opened device; a descriptor closed meanwhile fails here
            // and is skipped.
            if (::stat((process + "/fd/" + fd->d_name).c_str(), &target) != 0 || !S_ISCHR(target.st_mode))
                continue;
            if (target.st_rdev == device.st_rdev)
                holds_device = true;
            else if (pty && target.st_rdev == Ptmx_Device && Is_Master_Of(process, fd->d_name, pty_index))
                holds_master = true;
        }
        ::closedir(descriptors);
        if (holds_device && !holds_master)
            openers.push_back(std::string(entry->d_name) + " (" + Command_Name(process) + ")");
    }
    ::closedir(processes);
    return openers;
}
