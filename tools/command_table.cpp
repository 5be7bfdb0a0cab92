/*
 * Splits a line at its first space and hands the rest to the first command whose verb matches
 * exactly.
 */
#include "tools/command_table.h"

#include "tools/tool_usage.h"

void Obey_Command(const std::vector<Command>& commands, const std::string& line)
{
    const auto space = line.find(' ');
    const std::string verb = line.substr(0, space);
    // Later spaces stay in the argument: "raw a b" gives "a b".
    const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
    if (verb.empty())
        return;
    for (const Command& command : commands) {
        if (command.verb != verb)
            continue;
        const std::optional<std::string> answer = command.handler(argument);
        // Leaves the loop for the error below, which a handled command skips by returning.
        if (!answer)
            break;
        if (!answer->empty())
            Say(*answer);
        return;
    }
    Say("error cannot understand: " + line);
}

Command_Handler Without_Argument(std::function<std::string()> handler)
{
    return [handler = std::move(handler)](const std::string& argument) -> std::optional<std::string> {
        if (!argument.empty())
            return std::nullopt;
        return handler();
    };
}
