#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// Cuts a stream of bytes into lines, whatever pieces the bytes come in: a
// line not yet ended is kept for the next piece, and a CR LF split between
// two pieces ends one line. What ends a line and what becomes of a line that
// grows too long are the reader's policy:
//   Line_Ends::Any      LF, CR LF or CR (data files, the meter's records)
//   Line_Ends::Lf       LF alone; a CR stays in the line (SCPI messages)
//   Too_Long::Skip      an unfinished line past `longest` bytes is dropped up
//                       to its end, which is then reported as Cut::Skipped
//   Too_Long::Hand_Out  past `longest` bytes what has come is handed out as
//                       it stands (Cut::Unended), and the rest is a new line
enum class Line_Ends { Any, Lf };
enum class Too_Long { Skip, Hand_Out };

struct Line_Policy {
    Line_Ends ends;
    Too_Long too_long;
    std::size_t longest;
};

enum class Cut { Whole, Unended, Skipped };

template <Line_Policy policy>
class Line_Cutter {
public:
    // on_line(std::string_view line, std::string_view line_end, Cut cut):
    // the line without its end, and the end ("\n", "\r\n", "\r"; empty for a
    // line handed out or skipped whole). An LF that comes in the piece after
    // its CR belongs to the line already handed out and is dropped.
    template <typename On_Line>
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
            const char* line_end = next_lf;
            if constexpr (policy.ends == Line_Ends::Any) {
                next(next_cr, '\r');
                line_end = std::min(next_lf, next_cr);
            }
            if (line_end == end) {
                Keep(pos, end, on_line);
                return;
            }
            const char* after = line_end + 1;
            if (*line_end == '\r') {
                if (after == end)
                    after_cr_ = true;
                else if (*after == '\n')
                    ++after;
            }
            const std::string_view ending(line_end, static_cast<std::size_t>(after - line_end));
            if (skipping_) {
                skipping_ = false;
                on_line(std::string_view(), ending, Cut::Skipped);
            } else if (partial_.empty()) {
                on_line(std::string_view(pos, static_cast<std::size_t>(line_end - pos)), ending, Cut::Whole);
            } else {
                partial_.append(pos, static_cast<std::size_t>(line_end - pos));
                on_line(std::string_view(partial_), ending, Cut::Whole);
                partial_.clear();
            }
            pos = after;
        }
    }

    // A line is being dropped for its length; its end has not come yet.
    bool Skipping() const { return skipping_; }

    // Forgets the unfinished line, as after the source was opened again.
    void Reset()
    {
        std::string().swap(partial_);
        skipping_ = false;
        after_cr_ = false;
    }

private:
    template <typename On_Line>
    void Keep(const char* from, const char* to, On_Line& on_line)
    {
        if (skipping_)
            return;
        partial_.append(from, static_cast<std::size_t>(to - from));
        if (partial_.size() <= policy.longest)
            return;
        if constexpr (policy.too_long == Too_Long::Skip) {
            skipping_ = true;
            std::string().swap(partial_);
        } else {
            on_line(std::string_view(partial_), std::string_view(), Cut::Unended);
            partial_.clear();
        }
    }

    std::string partial_;
    bool skipping_ = false;
    bool after_cr_ = false;
};
