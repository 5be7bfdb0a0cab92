/*
 * Takes a line of text apart in two steps: Split_Program_Message cuts it into units at the
 * semicolons, and Parse_Scpi_Unit cuts one unit into header, mnemonics and parameters. The cuts at
 * ";", ":" and "," share one routine that respects quotes. Nothing here knows which commands
 * exist; a caller gets the parts or an error code.
 */
#include "remote/core/scpi_message.h"

#include "app/core/ascii_text.h"
#include "remote/core/scpi_error_queue.h"

namespace {

bool Is_Blank(char c)
{
    return c == ' ' || c == '\t';
}

bool Is_Letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && Is_Blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && Is_Blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Calls `cut` at every `separator` outside single or double quotes; false
// when a quote is left open.
template <typename Cut>
bool Cut_Outside_Quotes(std::string_view text, char separator, Cut cut)
{
    // Holds the quote character that opened the string, so an apostrophe inside double quotes does
    // not end it. A doubled quote closes and reopens the string at once, which leaves a separator
    // after it still inside.
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == separator) {
            cut(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The piece after the last separator is cut too, so "a,b," gives three pieces, the last one
    // empty, and an empty text gives one empty piece.
    cut(text.substr(start));
    return quote == 0;
}

int Parse_Header(std::string_view header, Scpi_Unit& unit)
{
    if (!header.empty() && header.back() == '?') {
        unit.query = true;
        header.remove_suffix(1);
    }
    if (!header.empty() && header.front() == '*') {
        unit.common = true;
        header.remove_prefix(1);
        if (header.empty()) {
            return static_cast<int>(Scpi_Error::Syntax_Error);
        }
        for (const char c : header) {
            if (!Is_Letter(c)) {
                return static_cast<int>(Scpi_Error::Syntax_Error);
            }
        }
        // A common command becomes a single mnemonic without its "*": "*idn?" leaves IDN with
        // common and query set.
        unit.mnemonics.emplace_back();
        for (const char c : header) {
            unit.mnemonics.back() += Upper(c);
        }
        return 0;
    }
    if (!header.empty() && header.front() == ':') {
        unit.rooted = true;
        header.remove_prefix(1);
    }
    bool well_formed = true;
    Cut_Outside_Quotes(header, ':', [&](std::string_view mnemonic) {
        // An empty mnemonic, from "::" or an empty header, is malformed, so a header that parses
        // has at least one mnemonic.
        if (mnemonic.empty() || !Is_Letter(mnemonic.front())) {
            well_formed = false;
            return;
        }
        std::string upper;
        for (const char c : mnemonic) {
            if (!Is_Letter(c) && !Is_Digit(c) && c != '_') {
                well_formed = false;
            }
            upper += Upper(c);
        }
        unit.mnemonics.push_back(std::move(upper));
    });
    return well_formed ? 0 : static_cast<int>(Scpi_Error::Syntax_Error);
}

}  // namespace

std::vector<std::string_view> Split_Program_Message(std::string_view line)
{
    std::vector<std::string_view> units;
    Cut_Outside_Quotes(line, ';', [&](std::string_view unit) {
        if (!Trimmed(unit).empty()) {
            units.push_back(unit);
        }
    });
    return units;
}

int Parse_Scpi_Unit(std::string_view text, Scpi_Unit& unit)
{
    // The caller's unit is emptied first, so nothing of an earlier parse remains. After an error
    // it may be partly filled.
    unit = Scpi_Unit{};
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte >= 0x7f) {
            return static_cast<int>(Scpi_Error::Invalid_Character);
        }
    }
    text = Trimmed(text);
    std::size_t header_end = 0;
    // The header ends at the first blank, so "FUNC DBM" gives the header FUNC and the parameter
    // DBM.
    while (header_end < text.size() && !Is_Blank(text[header_end])) {
        ++header_end;
    }
    if (const int error = Parse_Header(text.substr(0, header_end), unit); error != 0) {
        return error;
    }
    const std::string_view rest = Trimmed(text.substr(header_end));
    if (rest.empty()) {
        return 0;
    }
    // A unit without parameters has returned already, so an empty piece at this point comes from a
    // stray comma, as in "1,,2".
    bool none_empty = true;
    const bool quotes_closed = Cut_Outside_Quotes(rest, ',', [&](std::string_view parameter) {
        parameter = Trimmed(parameter);
        if (parameter.empty()) {
            none_empty = false;
        }
        unit.parameters.emplace_back(parameter);
    });
    return (none_empty && quotes_closed) ? 0 : static_cast<int>(Scpi_Error::Syntax_Error);
}
