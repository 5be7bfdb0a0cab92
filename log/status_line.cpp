#include "log/status_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include "app/core/write_all.h"

namespace {

constexpr auto Redraw_Every = std::chrono::milliseconds(250);

bool Same_File(int a, int b)
{
    struct stat first {};
    struct stat second {};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
        first.st_ino == second.st_ino && first.st_rdev == second.st_rdev;
}

}  // namespace

Status_Line::Status_Line()
    : live_(::isatty(STDERR_FILENO) == 1),
      same_terminal_(live_ && ::isatty(STDOUT_FILENO) == 1 && Same_File(STDOUT_FILENO, STDERR_FILENO))
{
}

void Status_Line::Write(const std::string& text)
{
    // A stderr that cannot be written leaves nowhere to say so.
    (void)Write_All(STDERR_FILENO, text);
}

void Status_Line::Wipe()
{
    if (shown_) {
        Write("\r\033[K");
        shown_ = false;
    }
}

void Status_Line::Message(const std::string& text)
{
    Wipe();
    Write("oscarel-log: " + text + "\n");
    if (live_ && !text_.empty()) {
        Write(text_);
        shown_ = true;
    }
}

void Status_Line::Before_Output()
{
    if (same_terminal_)
        Wipe();
}

void Status_Line::Show(std::int64_t readings, std::int64_t not_understood, const Readouts* last)
{
    if (!live_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - drawn_ < Redraw_Every)
        return;
    drawn_ = now;
    text_ = std::to_string(readings) + " readings, " + std::to_string(not_understood) + " not understood" +
        (last == nullptr
             ? std::string()
             : ", last " + last->volts_text + " " + last->dbv_text + " " + last->dbm_text + " " + last->dbr_text);
    Write("\r\033[K" + text_);
    shown_ = true;
}

void Status_Line::Finish()
{
    Wipe();
    text_.clear();
}
