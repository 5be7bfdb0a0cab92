/*
 * Splits every path into absolute, normalised components, then names each path by the shortest
 * tail of components that no different path shares. All paths are split before the first name is
 * chosen, as each tail is compared with those of the others. The names come back in the order of
 * the paths.
 */
#include "trend/core/shown_names.h"

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The path's components, the file's name last.
std::vector<std::string> Components(const std::string& path)
{
    std::error_code error;
    fs::path whole = fs::absolute(fs::path(path), error);
    if (error)
        whole = fs::path(path);
    std::vector<std::string> parts;
    for (const fs::path& part : whole.lexically_normal())
        if (!part.empty() && part != "/")
            parts.push_back(part.string());
    // The root alone leaves no component; the path as given then stands in.
    if (parts.empty())
        parts.push_back(path);
    return parts;
}

// The last `count` components joined by "/".
std::string Last(const std::vector<std::string>& parts, std::size_t count)
{
    std::string text;
    for (std::size_t i = parts.size() - std::min(count, parts.size()); i < parts.size(); ++i)
        text += (text.empty() ? "" : "/") + parts[i];
    return text;
}

}  // namespace

std::vector<std::string> Distinguishing_Names(const std::vector<std::string>& paths)
{
    std::vector<std::vector<std::string>> parts;
    parts.reserve(paths.size());
    for (const std::string& path : paths)
        parts.push_back(Components(path));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::size_t count = 1;
        // For "/x/a/day.csv" and "/x/b/day.csv", count 1 gives "day.csv" for both; count 2 gives
        // "a/day.csv" against "b/day.csv" and ends the loop.
        for (; count < parts[i].size(); ++count) {
            const std::string mine = Last(parts[i], count);
            const bool shared = std::any_of(parts.begin(), parts.end(), [&](const auto& other) {
                return &other != &parts[i] && other != parts[i] && Last(other, count) == mine;
            });
            if (!shared)
                break;
        }
        names.push_back(Last(parts[i], count));
    }
    return names;
}
