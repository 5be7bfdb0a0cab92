#pragma once

#include <QString>
#include <string>
#include <string_view>

// Bytes from outside as text for the windows. Valid UTF-8 reads as itself;
// a byte that is not part of valid UTF-8 is rendered by `Invalid_Byte`.
enum class Invalid_Byte {
    // The character of that code (Latin-1), for texts only shown.
    As_Latin1,
    // A lone surrogate U+DC80 + byte, which no valid UTF-8 decodes to, so
    // Text_Bytes gives the very same bytes back: for paths, which Linux
    // keeps as bytes, whatever their encoding.
    As_Escape,
};

QString Bytes_Text(std::string_view bytes, Invalid_Byte invalid);

// The bytes of a text: UTF-8, with each escape of As_Escape turned back
// into its byte.
std::string Text_Bytes(const QString& text);
