/*
 * Adds a full stop where one is missing, even to an empty message, then the button advice.
 */
#include "app/core/error_text.h"

std::string Generic_Error_Text(const std::string& message)
{
    std::string text = message;
    if (text.empty() || text.back() != '.')
        text += '.';
    text += "\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.";
    return text;
}
