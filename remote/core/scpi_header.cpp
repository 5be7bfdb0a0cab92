/*
 * Cuts a written pattern into nodes once, then compares a client's mnemonics with them by
 * recursion, which can go back on a choice about an optional node.
 */
#include "remote/core/scpi_header.h"

Scpi_Header_Pattern::Scpi_Header_Pattern(std::string_view pattern)
{
    Node node;
    const auto finish = [&] {
        // In "ERRor[:NEXT]" the ":" right after "[" finds no letters yet, and must not store an
        // empty node.
        if (!node.long_form.empty()) {
            nodes_.push_back(node);
        }
        node = Node{};
    };
    for (const char c : pattern) {
        if (c == '[') {
            finish();
            node.optional = true;
        } else if (c == ':' || c == ']') {
            // A ":" keeps the mark that "[" set, as in "[:NEXT]"; the "]" of "[SENSe:]" ends it
            // before AVERage.
            const bool optional = node.optional && c == ':';
            finish();
            node.optional = optional;
        } else {
            if (c >= 'A' && c <= 'Z') {
                node.short_form += c;
                node.long_form += c;
            } else {
                node.long_form += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            }
        }
    }
    finish();
}

bool Scpi_Header_Pattern::Matches(const std::vector<std::string>& mnemonics) const
{
    return Matches_From(mnemonics, 0, 0);
}

bool Scpi_Header_Pattern::Matches_From(const std::vector<std::string>& mnemonics, std::size_t node,
                                       std::size_t mnemonic) const
{
    if (node == nodes_.size()) {
        return mnemonic == mnemonics.size();
    }
    const Node& here = nodes_[node];
    if (mnemonic < mnemonics.size()) {
        const std::string& word = mnemonics[mnemonic];
        if ((word == here.short_form || word == here.long_form) && Matches_From(mnemonics, node + 1, mnemonic + 1)) {
            return true;
        }
    }
    // For MEAS, AC against "MEASure[:VOLTage][:AC]" the VOLTage node is passed over without using
    // up a mnemonic.
    return here.optional && Matches_From(mnemonics, node + 1, mnemonic);
}
