// RunProgram.h: runs a program to its end, as a user's shell would, and collects what it printed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

struct RunOptions {
    std::string cwd = ".";
    bool close_stdout = false;          // as `program >&-`
    std::size_t stdout_lines = SIZE_MAX;  // then close the pipe, as `program | head -n N`
    std::string path_first;             // a folder put first on PATH
    std::function<void(pid_t)> while_running;  // called once it has started
};

struct RunResult {
    int status = -1;  // the exit status, or -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

namespace run_program_detail {

inline void Child(const std::vector<std::string>& argv, const RunOptions& options, int out, int err)
{
    if (chdir(options.cwd.c_str()) != 0)
        _exit(126);
    if (!options.path_first.empty())
        setenv("PATH", (options.path_first + ":" + std::getenv("PATH")).c_str(), 1);
    if (options.close_stdout)
        close(STDOUT_FILENO);
    else
        dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // The test process may have signals blocked or ignored; a program starts without.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    execvp(args[0], args.data());
    _exit(127);
}

// Reads both pipes to their ends; stops reading standard output after `lines` lines.
inline void Collect(int out, int err, std::size_t lines, RunResult& result)
{
    std::size_t seen = 0;
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char block[65536];
            const ssize_t got = read(fds[i].fd, block, sizeof block);
            std::string& text = i == 0 ? result.out : result.err;
            if (got > 0)
                text.append(block, std::size_t(got));
            for (ssize_t k = 0; i == 0 && k < got; ++k)
                seen += block[k] == '\n';
            if (got <= 0 || (i == 0 && seen >= lines)) {
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
}

}  // namespace run_program_detail

// Runs `argv` (the program first) and waits for it.
inline RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {})
{
    int out[2], err[2];
    RunResult result;
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return result;
    const pid_t pid = fork();
    if (pid == 0)
        run_program_detail::Child(argv, options, out[1], err[1]);
    close(out[1]);
    close(err[1]);
    if (options.while_running)
        options.while_running(pid);
    run_program_detail::Collect(out[0], err[0], options.stdout_lines, result);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
