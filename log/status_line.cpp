/*
 * Keeps one line of running counts on a terminal at standard error and lets messages pass above
 * it. A message wipes the line, prints itself and draws the line again from text_, while shown_
 * tells whether there is a line to wipe. Set_Live takes the quiet flag as it stands at the call,
 * so that flag has to be set first.
 */
#include "log/status_line.h"

#include <sys/ioctl.h>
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

bool Output_Stays_Off_The_Terminal(int fd)
{
    struct stat output {};
    if (::fstat(fd, &output) != 0)
        return false;
    if (S_ISREG(output.st_mode))
        return true;
    // A pipe gives false, because its reader may print on this same terminal; /dev/null gives true
    // unless standard error is /dev/null too.
    return S_ISCHR(output.st_mode) && !Same_File(fd, STDERR_FILENO);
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

void Status_Line::Draw()
{
    // The last column stays free: a line that fills it wraps on some
    // terminals.
    const std::size_t room = width_ > 1 ? width_ - 1 : 1;
    // With 80 columns, at most 79 bytes of the text are written.
    Write("\r\033[K" + text_.substr(0, room));
    shown_ = true;
}

void Status_Line::Set_Live(bool live)
{
    live_ = live && !quiet_ && ::isatty(STDERR_FILENO) == 1;
    Resize();
}

void Status_Line::Resize()
{
    if (!live_)
        return;
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        width_ = size.ws_col;
    if (shown_)
        Draw();
}

void Status_Line::Message(const std::string& text)
{
    if (!quiet_)
        Error(text);
}

void Status_Line::Error(const std::string& text)
{
    Wipe();
    Write("oscarel-log: " + text + "\n");
    if (live_ && !text_.empty())
        Draw();
}

void Status_Line::Show(std::int64_t readings, std::int64_t not_understood, const Readouts* last)
{
    if (!live_)
        return;
    const auto now = std::chrono::steady_clock::now();
    // Counts that come too soon are not stored: the line keeps its old text until a later call,
    // even if the readings stop.
    if (now - drawn_ < Redraw_Every)
        return;
    drawn_ = now;
    text_ = std::to_string(readings) + " readings, " + std::to_string(not_understood) + " not understood" +
        (last == nullptr ? std::string()
                         : ", last " + last->captions.volts + " " + last->captions.dbv + " " + last->captions.dbm +
                 " " + last->captions.dbr);
    Draw();
}

void Status_Line::Finish()
{
    Wipe();
    // With text_ empty, an Error after this prints its message and draws no line below it.
    text_.clear();
}
