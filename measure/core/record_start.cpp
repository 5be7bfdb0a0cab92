/*
 * Discards bytes through the first line end after a restart, then passes everything on.
 */
#include "measure/core/record_start.h"

std::string_view Record_Start::Take(std::string_view bytes)
{
    if (in_step_) {
        // "5,4\r" followed by "\n12,4" gives "12,4"; empty bytes leave the flag set for the next
        // call.
        if (after_cr_ && !bytes.empty()) {
            after_cr_ = false;
            if (bytes.front() == '\n')
                bytes.remove_prefix(1);
        }
        return bytes;
    }
    const std::size_t end = bytes.find_first_of("\r\n");
    if (end == std::string_view::npos)
        return {};
    in_step_ = true;
    std::size_t after = end + 1;
    if (bytes[end] == '\r') {
        if (after == bytes.size())
            after_cr_ = true;
        else if (bytes[after] == '\n')
            ++after;
    }
    return bytes.substr(after);
}
