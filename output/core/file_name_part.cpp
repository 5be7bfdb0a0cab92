/*
 * Keeps what follows the last separator; a path ending in one gives an empty string.
 */
#include "output/core/file_name_part.h"

std::string File_Name_Part(std::string_view path)
{
    const std::size_t last_separator = path.find_last_of("/\\");
    if (last_separator == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(last_separator + 1));
}
