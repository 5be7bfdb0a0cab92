/*
 * Starts a program with its standard input and output on pipes and talks to it line by line. Bytes
 * read from the output gather in pending_ until a newline completes a line, so Read_Line hands out
 * whole lines and Take_Pending gives what is left over. Wait collects the exit status and keeps it
 * in status_; Running, Terminate and the destructor all rely on it. Run_Command strings these
 * together: close the input, read the output, then wait.
 */
#include "tests/support/child_process.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The pointers lead into argv's own strings, so argv must outlive the result unchanged. The
// closing null marks the end of the list for posix_spawnp.
std::vector<char*> Argv_Pointers(const std::vector<std::string>& argv)
{
    std::vector<char*> pointers;
    for (const std::string& arg : argv)
        pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

Child_Process::Child_Process(const std::vector<std::string>& argv, const std::string& directory)
{
    int in_pipe[2];
    int out_pipe[2];
    // O_CLOEXEC keeps these descriptors out of the started program; the dup2 copies on 0 and 1 do
    // not carry the flag and stay open there.
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    if (!directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    std::vector<char*> pointers = Argv_Pointers(argv);
    const int error = posix_spawnp(&pid_, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here because a write end left open in this process would keep
    // read from ever reporting end of file.
    close(in_pipe[0]);
    close(out_pipe[1]);
    stdin_fd_ = in_pipe[1];
    stdout_fd_ = out_pipe[0];
    if (error != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    // Writing to a child that has ended then fails with an error instead of killing the test
    // process.
    signal(SIGPIPE, SIG_IGN);
}

Child_Process::~Child_Process()
{
    Terminate();
    if (stdin_fd_ >= 0)
        close(stdin_fd_);
    if (stdout_fd_ >= 0)
        close(stdout_fd_);
}

void Child_Process::Write_Line(const std::string& line)
{
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = write(stdin_fd_, text.data(), text.size());
}

std::optional<std::string> Child_Process::Read_Line(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto end = pending_.find('\n');
        if (end != std::string::npos) {
            // With "ab\ncd" pending, this returns "ab" and leaves "cd" for the next call.
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Even with no time left, look once at what is already there.
        pollfd descriptor{stdout_fd_, POLLIN, 0};
        // A negative timeout would make poll wait without limit, so time already overrun counts as
        // 0.
        if (poll(&descriptor, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) {
            if (left.count() <= 0)
                return std::nullopt;
            continue;
        }
        char buffer[4096];
        const ssize_t count = read(stdout_fd_, buffer, sizeof buffer);
        // At end of file an unfinished last line stays in pending_ for Take_Pending.
        if (count <= 0)
            return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(count));
    }
}

std::optional<int> Child_Process::Wait(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // A child can be reaped only once, so later calls answer from status_ without asking the
    // system again.
    while (!status_) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // An exit with code 3 gives 3; death by signal 9 gives 128 + 9 = 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

void Child_Process::Close_Input()
{
    if (stdin_fd_ >= 0)
        close(stdin_fd_);
    stdin_fd_ = -1;
}

std::string Child_Process::Take_Pending()
{
    std::string rest;
    rest.swap(pending_);
    return rest;
}

bool Child_Process::Running()
{
    return !Wait(std::chrono::milliseconds(0)).has_value();
}

void Child_Process::Terminate()
{
    if (pid_ > 0 && Running()) {
        kill(pid_, SIGTERM);
        // SIGTERM can be caught or ignored, so a child still running after three seconds gets
        // SIGKILL, and the second Wait reaps it.
        if (!Wait(std::chrono::seconds(3))) {
            kill(pid_, SIGKILL);
            Wait(std::chrono::seconds(3));
        }
    }
}

std::string Run_Command(const std::vector<std::string>& argv, int* exit_status)
{
    Child_Process child(argv);
    // A command that reads its standard input sees the end of it at once instead of waiting for
    // text.
    child.Close_Input();
    std::string output;
    while (auto line = child.Read_Line(std::chrono::seconds(30)))
        output += *line + "\n";
    output += child.Take_Pending();
    const auto status = child.Wait(std::chrono::seconds(30));
    if (exit_status)
        *exit_status = status.value_or(-1);
    return output;
}
