#pragma once

#include <functional>
#include <ios>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

// The permission bits of a file.
inline mode_t Mode_Of(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// A process's umask and the mode a new file made for everyone's reading and
// writing then gets.
struct Umask_Case {
    mode_t mask;
    mode_t mode;
};

// Makes a file under each case's umask (the call returns its path) and
// expects the case's mode on it.
inline void Expect_Mode_Under_Each_Umask(const std::vector<Umask_Case>& cases,
                                         const std::function<std::string(mode_t mask)>& make_file)
{
    for (const Umask_Case& c : cases) {
        const mode_t previous = ::umask(c.mask);
        const std::string path = make_file(c.mask);
        ::umask(previous);
        EXPECT_EQ(Mode_Of(path), c.mode) << "umask " << std::oct << c.mask;
    }
}
