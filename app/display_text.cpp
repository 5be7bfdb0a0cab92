#include "app/display_text.h"

std::string Shorten_For_Display(const std::string& bytes, std::size_t limit)
{
    if (bytes.size() <= limit)
        return bytes;
    return bytes.substr(0, limit) + "...";
}

QString Display_Text(const std::string& bytes, std::size_t limit)
{
    const std::string shown = Shorten_For_Display(bytes, limit);
    return QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size()));
}
