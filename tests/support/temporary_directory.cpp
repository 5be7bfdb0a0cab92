/*
 * Makes uniquely named directories for tests with mkdtemp; the class removes its own on
 * destruction, while the free functions leave theirs in place.
 */
#include "tests/support/temporary_directory.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

std::string Make_Fresh_Directory(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so pattern holds the real name only after this
    // call.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory " + pattern);
    return pattern;
}

Temporary_Directory::Temporary_Directory(const std::string& prefix) : path_(Make_Fresh_Directory(prefix)) {}

Temporary_Directory::~Temporary_Directory()
{
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string Enter_Fresh_Directory(const std::string& prefix)
{
    std::string directory = Make_Fresh_Directory(prefix);
    if (::chdir(directory.c_str()) != 0)
        throw std::runtime_error("cannot enter " + directory);
    return directory;
}
