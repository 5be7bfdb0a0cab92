#pragma once

#include <string>
#include <string_view>
#include <vector>

// A header as SCPI documents write it: the short form in capitals, optional
// nodes in brackets, e.g. "SYSTem:ERRor[:NEXT]" or "MEASure[:VOLTage][:AC]".
// A header written by a client matches when each of its mnemonics is the
// short or the long form of the node in its place, in any case, with any
// optional node left out.
class Scpi_Header_Pattern {
public:
    explicit Scpi_Header_Pattern(std::string_view pattern);

    // `mnemonics` in upper case, as Parse_Scpi_Unit leaves them.
    bool Matches(const std::vector<std::string>& mnemonics) const;

private:
    struct Node {
        std::string short_form;
        std::string long_form;
        bool optional = false;
    };
    bool Matches_From(const std::vector<std::string>& mnemonics, std::size_t node, std::size_t mnemonic) const;

    std::vector<Node> nodes_;
};
