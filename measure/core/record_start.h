#pragma once

#include <string_view>

// Opening a port discards what had arrived, so its first bytes may be the
// tail of a record ("2345,4" of "12345,4", or ",4"), which would still
// convert or would stop the reading. Nothing before the first line end (LF,
// CR, or CR LF) after an open is therefore a record. The window and
// oscarel-log both follow this rule through this one class.
class Record_Start {
public:
    // After an open, a reopen, or input thrown away: wait for a line end again.
    void Restart()
    {
        in_step_ = false;
        after_cr_ = false;
    }

    // The part of the bytes that may hold records: empty while the first line
    // end has not come, everything once it has. The line end itself goes, an
    // LF that follows its CR in the next bytes too.
    std::string_view Take(std::string_view bytes);

    // A line end has come since the last restart.
    bool In_Step() const { return in_step_; }

private:
    bool in_step_ = false;
    bool after_cr_ = false;
};
