#include "trend/core/export_target.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

bool Same_File(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool Number_Name(const char* name)
{
    if (*name == '\0')
        return false;
    for (; *name != '\0'; ++name)
        if (*name < '0' || *name > '9')
            return false;
    return true;
}

// The access mode of an open file as /proc gives it in the "flags:" line
// (octal); -1 when it cannot be read.
int Access_Mode(const std::string& fdinfo_path)
{
    std::ifstream info(fdinfo_path);
    for (std::string key; info >> key;) {
        if (key == "flags:") {
            std::string octal;
            info >> octal;
            return static_cast<int>(std::strtol(octal.c_str(), nullptr, 8) & O_ACCMODE);
        }
        std::string rest;
        std::getline(info, rest);
    }
    return -1;
}

// Some process (this one or another) has the file open for writing. Only
// processes whose open files may be looked at are seen: those of this user.
bool Open_For_Writing(const struct stat& file)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> processes(::opendir("/proc"), &::closedir);
    if (processes == nullptr)
        return false;
    while (const dirent* process = ::readdir(processes.get())) {
        if (!Number_Name(process->d_name))
            continue;
        const std::string base = std::string("/proc/") + process->d_name;
        const std::unique_ptr<DIR, int (*)(DIR*)> files(::opendir((base + "/fd").c_str()), &::closedir);
        if (files == nullptr)
            continue;
        while (const dirent* fd = ::readdir(files.get())) {
            if (!Number_Name(fd->d_name))
                continue;
            struct stat open_file {};
            if (::stat((base + "/fd/" + fd->d_name).c_str(), &open_file) != 0 || !Same_File(open_file, file))
                continue;
            const int mode = Access_Mode(base + "/fdinfo/" + fd->d_name);
            if (mode == O_WRONLY || mode == O_RDWR)
                return true;
        }
    }
    return false;
}

}  // namespace

std::string Export_Target_Refusal(const std::string& target, const std::vector<std::string>& shown_paths)
{
    // stat follows symbolic links: a link to a shown file is that file.
    struct stat target_stat {};
    if (::stat(target.c_str(), &target_stat) != 0)
        return "";
    for (const std::string& shown : shown_paths) {
        struct stat shown_stat {};
        if (::stat(shown.c_str(), &shown_stat) == 0 && Same_File(shown_stat, target_stat)) {
            std::string refusal = "Cannot write \"" + target + "\": it is \"";
            refusal += shown;
            refusal += "\", a file being shown";
            return refusal;
        }
    }
    if (S_ISREG(target_stat.st_mode) && Open_For_Writing(target_stat))
        return "Cannot write \"" + target + "\": another program is writing to it";
    return "";
}
