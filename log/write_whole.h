#pragma once

#include <string_view>

// Writes all the bytes, going on after short writes; 0 when done, else the
// errno of the write that failed (EPIPE: the reader has gone).
int Write_Whole(int fd, std::string_view bytes);
