#pragma once

#include <string>

// The text of the generic error box for an error's message.
std::string Generic_Error_Text(const std::string& message);
