#pragma once

#include <cstddef>
#include <string_view>

// The length of the valid UTF-8 sequence at the start of `bytes`, 0 when
// the first byte does not begin one: no overlong forms, no surrogates,
// nothing beyond U+10FFFF.
std::size_t Utf8_Sequence_Length(std::string_view bytes);
