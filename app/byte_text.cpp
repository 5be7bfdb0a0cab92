#include "app/byte_text.h"

namespace {

constexpr char16_t Escape_Base = 0xDC00;

// The length of the valid UTF-8 sequence at the start of `bytes`, 0 when
// the first byte does not begin one: no overlong forms, no surrogates,
// nothing beyond U+10FFFF.
std::size_t Sequence_Length(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        if (first == 0xE0)
            low = 0xA0;
        if (first == 0xED)
            high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0)
            low = 0x90;
        if (first == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (bytes.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

}  // namespace

QString Bytes_Text(std::string_view bytes, Invalid_Byte invalid)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    while (!bytes.empty()) {
        // Whole runs of valid UTF-8 at once: a meter record is one run.
        std::size_t run = 0;
        while (run < bytes.size()) {
            const std::size_t length = Sequence_Length(bytes.substr(run));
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
