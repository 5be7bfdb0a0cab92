#pragma once

#include <string>

// A fresh, empty directory under the system's temporary directory, named
// after what the test is about; removed with everything in it at the end.
class Temporary_Directory {
public:
    explicit Temporary_Directory(const std::string& prefix = "oscarel-test");
    Temporary_Directory(const Temporary_Directory&) = delete;
    Temporary_Directory& operator=(const Temporary_Directory&) = delete;
    ~Temporary_Directory();
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A fresh, empty directory, named so; left to the caller to remove.
std::string Make_Fresh_Directory(const std::string& prefix);

// A fresh, empty directory made the working directory for the rest of the
// process (one test per process); the program under test reads and writes its
// files there. Left behind for a look after a failure.
std::string Enter_Fresh_Directory(const std::string& prefix = "oscarel-test");
