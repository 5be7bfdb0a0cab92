/*
 * Compares device numbers from stat and fstat, so two different nodes of one device match although
 * their inodes differ.
 */
#include "measure/core/device_identity.h"

#include <sys/stat.h>

#include "measure/core/serial_port.h"

bool Same_Device(const std::string& path, int fd)
{
    if (fd < 0)
        return false;
    struct stat named {};
    struct stat held {};
    if (stat(Map_Device_Name(path).c_str(), &named) != 0 || fstat(fd, &held) != 0)
        return false;
    return S_ISCHR(named.st_mode) && S_ISCHR(held.st_mode) && named.st_rdev == held.st_rdev;
}
