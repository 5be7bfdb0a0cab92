#pragma once

#include <QString>
#include <cstddef>
#include <string>

#include "app/core/shortened_text.h"

// Bytes from outside as the windows show them: valid UTF-8 as its
// characters, any other byte as the Latin-1 character of its code, shortened
// past `limit` bytes by Shorten_For_Display.
QString Display_Text(const std::string& bytes, std::size_t limit = Display_Limit);
