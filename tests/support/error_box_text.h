#pragma once

#include <string>

// What the generic error box adds under every message it shows.
inline const std::string Error_Box_Tail =
    "\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.";

// The whole text of the generic error box for a message.
inline std::string Error_Box_Text(const std::string& message)
{
    return message + Error_Box_Tail;
}
