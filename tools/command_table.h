#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A tool's commands on standard input: "VERB" or "VERB ARGUMENT", one a line.
// A command's handler gets the argument (empty when there is none) and gives
// the line to answer with (empty: no answer), or nothing when it cannot take
// that argument.
using Command_Handler = std::function<std::optional<std::string>(const std::string& argument)>;

struct Command {
    std::string verb;
    Command_Handler handler;
};

// Runs the command the line names and prints its answer. A line no command
// takes is answered "error cannot understand: LINE"; an empty line is
// passed over.
void Obey_Command(const std::vector<Command>& commands, const std::string& line);

// A command that takes no argument: with one, it is not understood.
Command_Handler Without_Argument(std::function<std::string()> handler);
