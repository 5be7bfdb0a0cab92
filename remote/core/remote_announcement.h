#pragma once

#include <string>

// The one line a network service says when it starts: where it listens, and,
// when that is more than this machine, that anyone who reaches it may use it.
std::string Remote_Announcement(const std::string& service, const std::string& where);
