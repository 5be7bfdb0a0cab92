/*
 * Writes arbitrary bytes as one line of printable ASCII and reads them back. Unescaping an escaped
 * text gives the same bytes, since the backslash is itself escaped. The reader accepts more than
 * the writer produces: raw control or non-ASCII bytes and upper-case hex digits also pass.
 */
#include "app/core/escaped_text.h"

#include <stdexcept>

#include "app/core/ascii_text.h"

std::string Escape_Text(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        // Plain char may be signed: without the cast, byte 0xe9 could be negative and index digits
        // out of range.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\r':
            text += "\\r";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\t':
            text += "\\t";
            break;
        case '\\':
            text += "\\\\";
            break;
        default:
            if (byte >= 0x20 && byte < 0x7f) {
                text += c;
            } else {
                // Two digits even for small values, so a hex digit that follows stays text: byte 1
                // then 'A' gives \x01A.
                text += "\\x";
                text += digits[byte >> 4];
                text += digits[byte & 0x0f];
            }
        }
    }
    return text;
}

std::string Unescape_Text(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        if (++i == text.size())
            throw std::invalid_argument("a lone backslash ends the text");
        switch (text[i]) {
        case 'r':
            bytes += '\r';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 't':
            bytes += '\t';
            break;
        case '\\':
            bytes += '\\';
            break;
        case 'x': {
            // A digit past the end counts as -1, so a cut-off \x4 throws instead of reading beyond
            // the text.
            const int high = i + 1 < text.size() ? Hex_Digit_Value(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? Hex_Digit_Value(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                throw std::invalid_argument("\\x needs two hex digits");
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default:
            throw std::invalid_argument(std::string("unknown escape \\") + text[i]);
        }
    }
    return bytes;
}
