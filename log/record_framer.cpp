/*
 * Cuts the appended bytes into records by moving start_ past each line it takes, and trims the
 * buffer only when no line end is left in it, so Next has to be called until it returns false.
 */
#include "log/record_framer.h"

bool Record_Framer::Next(std::string& record)
{
    for (;;) {
        if (after_cr_ && start_ < pending_.size()) {
            after_cr_ = false;
            if (pending_[start_] == '\n')
                ++start_;
        }
        const std::size_t end = pending_.find_first_of("\r\n", start_);
        if (end == std::string::npos) {
            // Keep the unfinished line at the front, so the buffer does not grow.
            pending_.erase(0, start_);
            start_ = 0;
            if (pending_.size() < Longest_Record)
                return false;
            record.swap(pending_);
            pending_.clear();
            return true;
        }
        std::size_t after = end + 1;
        if (pending_[end] == '\r') {
            if (after < pending_.size()) {
                if (pending_[after] == '\n')
                    ++after;
            } else {
                // The record goes out at once instead of waiting for a possible LF: "1\r" and then
                // "\n2\r\n" give "1\r" and "2\r\n".
                after_cr_ = true;
            }
        }
        const bool empty = end == start_;
        if (!empty)
            record.assign(pending_, start_, after - start_);
        start_ = after;
        if (!empty)
            return true;
    }
}

void Record_Framer::Clear()
{
    pending_.clear();
    start_ = 0;
    after_cr_ = false;
    record_start_.Restart();
}
