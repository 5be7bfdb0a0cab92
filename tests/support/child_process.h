#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A program the tests start, with its standard input and output on pipes.
class Child_Process {
public:
    explicit Child_Process(const std::vector<std::string>& argv, const std::string& directory = "");
    Child_Process(const Child_Process&) = delete;
    Child_Process& operator=(const Child_Process&) = delete;
    ~Child_Process();

    void Write_Line(const std::string& line);
    void Close_Input();
    // Output read but not yet returned as a line (a last line without LF).
    std::string Take_Pending();
    // The next line of standard output, without its LF; nothing on timeout or EOF.
    std::optional<std::string> Read_Line(std::chrono::milliseconds timeout);
    // Exit status, or nothing when it has not ended within the timeout.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    bool Running();
    void Terminate();
    int Pid() const { return pid_; }

private:
    int pid_ = -1;
    int stdin_fd_ = -1;
    int stdout_fd_ = -1;
    std::string pending_;
    std::optional<int> status_;
};

// Runs a command to its end and returns its standard output.
std::string Run_Command(const std::vector<std::string>& argv, int* exit_status = nullptr);
