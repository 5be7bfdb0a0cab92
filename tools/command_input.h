#pragma once

#include <optional>
#include <string>

// Control commands arrive on standard input, one per line, while the tool is
// busy with its port; they are read only when poll reports input, so the tool
// never waits on a half-typed line.
class Command_Input {
public:
    int Handle() const { return 0; }
    bool Ended() const { return ended_; }

    // Takes in what standard input holds now; call when it is readable.
    void Receive();
    // The next complete line without its line end, if one has arrived. After
    // end of input an unterminated last line counts as complete.
    std::optional<std::string> Next_Line();

private:
    std::string pending_;
    bool ended_ = false;
};
