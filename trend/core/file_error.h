#pragma once

#include <cstring>
#include <stdexcept>
#include <string>

// "Cannot open "/path/Results.txt": No such file or directory"
[[noreturn]] inline void Throw_File_Error(const std::string& what, const std::string& path, int error)
{
    throw std::runtime_error(what + " \"" + path + "\": " + std::strerror(error));
}
