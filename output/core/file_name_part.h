#pragma once

#include <string>
#include <string_view>

// The text after the last "/" or "\" of a path, or the whole path when it has
// neither: "./Results.txt" gives "Results.txt". Both separators count, so a
// name typed in the other system's manner still shows only its file name.
std::string File_Name_Part(std::string_view path);
