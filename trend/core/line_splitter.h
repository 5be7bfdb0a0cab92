#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// Cuts a stream of bytes into lines ending in LF, CR LF or CR, whatever
// pieces the bytes come in. A line not yet ended is kept for the next piece.
// Each complete line goes to a handler that says whether it understood it;
// the lines it did not are counted, with the number of the first.
class Line_Splitter {
public:
    // No data line comes near this; longer ones are skipped without being kept.
    static constexpr std::size_t Max_Line = std::size_t{64} * 1024;

    template <typename On_Line>  // bool on_line(std::string_view line)
    void Feed(std::string_view bytes, On_Line&& on_line)
    {
        const char* pos = bytes.data();
        const char* const end = pos + bytes.size();
        if (after_cr_ && pos < end) {
            if (*pos == '\n')
                ++pos;  // the LF of a CR LF split between two pieces
            after_cr_ = false;
        }
        // The next LF and the next CR at or after pos, `end` when none: each
        // looked for again only once passed, so that a file without CRs is
        // searched for them once.
        const char* next_lf = nullptr;
        const char* next_cr = nullptr;
        auto next = [&](const char*& found, char c) {
            if (found == nullptr || found < pos) {
                found = static_cast<const char*>(std::memchr(pos, c, static_cast<std::size_t>(end - pos)));
                if (found == nullptr)
                    found = end;
            }
        };
        while (pos < end) {
            next(next_lf, '\n');
            next(next_cr, '\r');
            const char* line_end = std::min(next_lf, next_cr);
            if (line_end == end) {
                Keep(pos, end);
                return;
            }
            if (partial_.empty() && !discarding_) {
                End_Line(std::string_view(pos, static_cast<std::size_t>(line_end - pos)), on_line);
            } else {
                Keep(pos, line_end);
                End_Line(std::string_view(partial_), on_line);
                partial_.clear();
            }
            pos = line_end + 1;
            if (*line_end == '\r') {
                if (pos == end)
                    after_cr_ = true;
                else if (*pos == '\n')
                    ++pos;
            }
        }
    }

    std::size_t Lines() const { return lines_; }
    std::size_t Skipped() const { return skipped_; }
    std::size_t First_Skipped_Line() const { return first_skipped_; }

private:
    void Keep(const char* from, const char* to)
    {
        if (discarding_)
            return;
        partial_.append(from, static_cast<std::size_t>(to - from));
        if (partial_.size() > Max_Line) {
            discarding_ = true;
            std::string().swap(partial_);
        }
    }

    template <typename On_Line>
    void End_Line(std::string_view line, On_Line& on_line)
    {
        ++lines_;
        const bool understood = !discarding_ && on_line(line);
        discarding_ = false;
        if (!understood) {
            ++skipped_;
            if (first_skipped_ == 0)
                first_skipped_ = lines_;
        }
    }

    std::string partial_;
    bool discarding_ = false;
    bool after_cr_ = false;
    std::size_t lines_ = 0;
    std::size_t skipped_ = 0;
    std::size_t first_skipped_ = 0;
};
