#pragma once

#include <string>
#include <vector>

// The names files are shown by: the file's name, or, where another file
// shown has the same name, as many of its folders before it as tell the
// two apart ("a/day.csv" and "b/day.csv"). Relative paths are taken from the
// working directory. A path given twice is shown by its name both times.
std::vector<std::string> Distinguishing_Names(const std::vector<std::string>& paths);
