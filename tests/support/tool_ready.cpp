/*
 * Holds a test back until a child process has printed its ready line, and turns silence or a
 * different first line into an exception.
 */
#include "tests/support/tool_ready.h"

#include <chrono>
#include <stdexcept>

void Wait_For_Ready(Child_Process& tool, const std::string& name, const std::string& link)
{
    constexpr std::chrono::seconds limit{10};
    const auto line = tool.Read_Line(limit);
    if (!line)
        throw std::runtime_error(name + " did not print 'ready " + link + "' within 10 s");
    if (*line != "ready " + link)
        throw std::runtime_error(name + " printed '" + *line + "' instead of 'ready " + link + "'");
}
