#pragma once

#include <string>
#include <vector>

// Two ways to cut a text at its LFs, without the LFs.

// Every line of the text, a last one without an LF too: how a settings file
// or a program's output reads.
inline std::vector<std::string> Lines_Of_Text(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Only the lines an LF has finished: a line cut short by a failed write is
// left out, as the file's readers leave it out.
inline std::vector<std::string> Finished_Lines_Of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}
