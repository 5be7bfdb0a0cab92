#pragma once

#include <string>

#include "tests/support/child_process.h"

// Waits for a stand-in tool's first line, "ready PATH", which it prints once
// the device at PATH can be opened; throws saying what was awaited.
void Wait_For_Ready(Child_Process& tool, const std::string& name, const std::string& link);
