/*
 * Makes text fit to show, from raw bytes or from text that may hold invisible characters.
 */
#include "app/display_text.h"

#include "app/byte_text.h"

QString Display_Text(const std::string& bytes, std::size_t limit)
{
    return Bytes_Text(Shorten_For_Display(bytes, limit), Invalid_Byte::As_Latin1);
}

QString Invisible_Signs_Escaped(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar sign : text) {
        if (sign.category() == QChar::Other_Format)
            shown += QStringLiteral("\\u%1").arg(sign.unicode(), 4, 16, QLatin1Char('0'));
        else
            shown += sign;
    }
    return shown;
}
