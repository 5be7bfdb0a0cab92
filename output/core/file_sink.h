#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "output/core/date_time.h"

// Whole milliseconds between two date-times, either order.
std::int64_t Elapsed_Milliseconds(Date_Time now, Date_Time last);

// The data-file sink: at most one line per interval, appended to the file.
class File_Sink {
public:
    explicit File_Sink(const Wall_Clock& clock) : clock_(clock) {}

    // A new connection: the first pass saves at once.
    void Reset() { last_save_time_ = 0.0; }
    Date_Time Last_Save_Time() const { return last_save_time_; }

    // The interval counts from now: a failure's message has just been
    // answered, and the user gets a whole interval to act before the next.
    void Restart_Interval();

    // True when interval_seconds have passed since the last attempt.
    bool Save_Due(int interval_seconds) const;

    // One save attempt. The attempt time is recorded before the file is
    // touched. Appends (or creates with rw for everyone less the umask) the
    // record and LF, flushes it to disk, then calls while_open (the lamp and
    // the nested event processing) before closing. Returns false when opening,
    // writing or closing failed; while_open is not called after a failed write.
    bool Save(const std::string& path, const std::string& record, const std::function<void()>& while_open);

private:
    const Wall_Clock& clock_;
    Date_Time last_save_time_ = 0.0;
};
