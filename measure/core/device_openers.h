#pragma once

#include <string>
#include <vector>

// Other processes that have the character device at path open, as
// "1234 (oscarel)". A process that holds the master side of the same
// pseudo-terminal is the far end of the line (a meter stand-in), not a second
// reader, and is not counted. Processes whose descriptors we may not look at
// (other users', without root) cannot be seen. Empty for anything that is not
// a character device.
std::vector<std::string> Other_Openers(const std::string& path);
