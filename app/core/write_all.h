#pragma once

#include <string_view>

// Writes every byte, going on after short writes and interruptions. False
// when a write fails, with errno saying why (EIO for a write that took
// nothing, EPIPE when a reader has gone, EAGAIN when it would block).
bool Write_All(int fd, std::string_view bytes);
