#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "measure/core/record_start.h"

// Cuts the bytes from the meter into records: a record is what ends with a
// line end (LF, CR, or CR LF), whatever the reads that brought it. Each
// record keeps its line end, as the window's chunk keeps it, so it converts
// with the same texts in any error. Empty lines are no records.
//
// Nothing before the first line end after the start or a Clear is a record
// (Record_Start says why).
class Record_Framer {
public:
    // A line that grows past this without a line end is handed out as it
    // stands (it will not convert), so a stream without line ends cannot eat
    // memory.
    static constexpr std::size_t Longest_Record = 4096;

    void Append(std::string_view bytes)
    {
        const std::string_view kept = record_start_.Take(bytes);
        pending_.append(kept.data(), kept.size());
    }

    // Takes the next whole record out of what was appended; false when there
    // is none yet.
    bool Next(std::string& record);

    // After the device went away or was opened again: a part-line from
    // before is no record, nor is what comes before the next line end.
    void Clear();

private:
    std::string pending_;
    std::size_t start_ = 0;
    // The last record ended at a CR whose LF had not come yet; an LF first
    // in the next bytes belongs to it.
    bool after_cr_ = false;
    Record_Start record_start_;
};
