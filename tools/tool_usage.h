#pragma once

#include <csignal>
#include <functional>
#include <string>

// What the stand-in tools share on their command line and in their ending:
// their name heads every error they print, their usage text follows a usage
// error.
struct Tool_Usage {
    const char* name;
    const char* text;
};

// One line on standard output, flushed at once: a test waits for it.
void Say(const std::string& line);

// "NAME: MESSAGE", a blank line and the usage text on standard error; exit status 2.
[[noreturn]] void Usage_Error(const Tool_Usage& usage, const std::string& message);

// The usage text on standard output; exit status 0.
[[noreturn]] void Show_Usage(const Tool_Usage& usage);

// Runs the tool with the stop signals blocked (they reach it only through
// `wait_mask`) and broken pipes ignored. An exception ends it with
// "NAME: WHAT" on standard error and exit status 1.
int Run_Tool(const Tool_Usage& usage, const std::function<int(const sigset_t& wait_mask)>& run);
