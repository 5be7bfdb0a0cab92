/*
 * Gives the tools one way to print a line and three ways to end early, each with its own exit
 * status.
 */
#include "tools/tool_usage.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "tools/stop_signal.h"

void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void Usage_Error(const Tool_Usage& usage, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n\n%s", usage.name, message.c_str(), usage.text);
    // exit() does not unwind the stack, so no caller's local objects are destroyed.
    std::exit(2);
}

void Show_Usage(const Tool_Usage& usage)
{
    std::fputs(usage.text, stdout);
    std::exit(0);
}

int Run_Tool(const Tool_Usage& usage, const std::function<int(const sigset_t& wait_mask)>& run)
{
    Ignore_Broken_Pipes();
    const sigset_t wait_mask = Block_Stop_Signals();
    try {
        // Unwinding to the handler destroys what `run` built before the message is printed.
        return run(wait_mask);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", usage.name, error.what());
        return 1;
    }
}
