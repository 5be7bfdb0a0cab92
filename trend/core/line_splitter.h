#pragma once

#include <cstddef>
#include <string_view>

#include "app/core/line_cutter.h"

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
        cutter_.Feed(bytes, [&](std::string_view line, std::string_view, Cut cut) {
            ++lines_;
            const bool understood = cut == Cut::Whole && on_line(line);
            if (!understood) {
                ++skipped_;
                if (first_skipped_ == 0)
                    first_skipped_ = lines_;
            }
        });
    }

    std::size_t Lines() const { return lines_; }
    std::size_t Skipped() const { return skipped_; }
    std::size_t First_Skipped_Line() const { return first_skipped_; }

private:
    Line_Cutter<Line_Policy{Line_Ends::Any, Too_Long::Skip, Max_Line}> cutter_;
    std::size_t lines_ = 0;
    std::size_t skipped_ = 0;
    std::size_t first_skipped_ = 0;
};
