/*
 * Shortens before decoding, so the limit counts bytes, not characters.
 */
#include "app/display_text.h"

#include "app/byte_text.h"

QString Display_Text(const std::string& bytes, std::size_t limit)
{
    return Bytes_Text(Shorten_For_Display(bytes, limit), Invalid_Byte::As_Latin1);
}
