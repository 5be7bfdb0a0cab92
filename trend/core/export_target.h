#pragma once

#include <string>
#include <vector>

// Whether a file may be written as an export, and why not. An export writes
// a scratch file and renames it over the target: were the target one of the
// files shown (by its own name, a symbolic link or a hard link), the data
// file would be replaced by part of itself; were it a file another program
// keeps open for writing (a logger appending its readings), that program
// would go on writing into a file no name leads to any more.
//
// Returns the reason to refuse, "" when the target may be written.
std::string Export_Target_Refusal(const std::string& target, const std::vector<std::string>& shown_paths);
