/*
 * Turns a path chosen as text back into the bytes of a name on disk, even where decoding put
 * replacement characters in it. The directly encoded path is tried first; failing that, the path
 * is rebuilt part by part, looking up damaged parts in their directory.
 */
#include "output/chosen_path.h"

#include <QFile>
#include <QStringList>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>

#include "app/byte_text.h"

namespace {

bool Exists(const std::string& path)
{
    struct stat status {};
    // lstat does not follow links, so a dangling link still counts as existing.
    return lstat(path.c_str(), &status) == 0;
}

// The one entry of `directory` that the dialog shows as `shown`.
std::optional<std::string> Entry_Shown_As(const std::string& directory, const QString& shown)
{
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (!listing)
        return std::nullopt;
    std::optional<std::string> found;
    int matches = 0;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (QFile::decodeName(name.c_str()) == shown) {
            found = name;
            ++matches;
        }
    }
    closedir(listing);
    // Different byte names can decode to the same text; with two matches neither is picked.
    return matches == 1 ? found : std::nullopt;
}

}  // namespace

std::string Chosen_Path_Bytes(const QString& chosen)
{
    std::string written = Text_Bytes(chosen);
    if (Exists(written) || !chosen.contains(QChar::ReplacementCharacter))
        return written;

    const QStringList parts = chosen.split(QLatin1Char('/'));
    std::string path;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            path += '/';
        const QString& part = parts[i];
        std::string bytes = Text_Bytes(part);
        // The path so far already holds the real bytes of the parent directories, so the listing
        // opens the right one. Without a single match the encoded bytes stay.
        if (part.contains(QChar::ReplacementCharacter) && !Exists(path + bytes))
            bytes = Entry_Shown_As(path, part).value_or(bytes);
        path += bytes;
    }
    return path;
}
