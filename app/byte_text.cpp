#include "app/byte_text.h"

#include <algorithm>

#include "app/core/utf8_sequence.h"

namespace {

constexpr char16_t Escape_Base = 0xDC00;

}  // namespace

QString Bytes_Text(std::string_view bytes, Invalid_Byte invalid)
{
    // A meter record is plain ASCII: each byte is its own character.
    if (std::all_of(bytes.begin(), bytes.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; }))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    while (!bytes.empty()) {
        // Whole runs of valid UTF-8 at once: a meter record is one run.
        std::size_t run = 0;
        while (run < bytes.size()) {
            const std::size_t length = Utf8_Sequence_Length(bytes.substr(run));
            if (length == 0)
                break;
            run += length;
        }
        if (run > 0) {
            text += QString::fromUtf8(bytes.data(), static_cast<qsizetype>(run));
            bytes.remove_prefix(run);
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes.front());
        // A Latin-1 code is its Unicode code point.
        const char16_t shown = invalid == Invalid_Byte::As_Latin1 ? byte : static_cast<char16_t>(Escape_Base + byte);
        text += QChar(shown);
        bytes.remove_prefix(1);
    }
    return text;
}

std::string Text_Bytes(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    qsizetype run_start = 0;
    const auto flush = [&](qsizetype end) {
        if (end > run_start)
            bytes += text.mid(run_start, end - run_start).toStdString();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // An escape is a low surrogate that no high surrogate comes before.
        const bool paired = i > 0 && text[i - 1].isHighSurrogate();
        if (unit >= Escape_Base + 0x80 && unit <= Escape_Base + 0xFF && !paired) {
            flush(i);
            bytes += static_cast<char>(unit - Escape_Base);
            run_start = i + 1;
        }
    }
    flush(text.size());
    return bytes;
}
