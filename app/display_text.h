#pragma once

#include <QString>
#include <cstddef>
#include <string>

#include "app/core/shortened_text.h"

// Bytes from outside as the windows show them: valid UTF-8 as its
// characters, any other byte as the Latin-1 character of its code, shortened
// past `limit` bytes by Shorten_For_Display.
QString Display_Text(const std::string& bytes, std::size_t limit = Display_Limit);

// The text with each sign that shows as nothing (a byte-order mark, a
// zero-width space, a direction mark) written as \uXXXX, for a message that
// quotes a text the user must be able to mend.
QString Invisible_Signs_Escaped(const QString& text);
