#pragma once

#include <string>

// Whether `path` leads to the device that the open descriptor `fd` holds,
// however the path is spelled: links, other names, "COM1". False when
// either is not a character device or cannot be looked at.
bool Same_Device(const std::string& path, int fd);
