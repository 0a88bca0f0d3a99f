// RunProgram.h: runs a program to its end, as a user's shell would, and collects what it printed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct RunOptions {
    std::string cwd = ".";
    bool close_stdout = false;          // as `program >&-`
    bool unread_stdout = false;         // a pipe never read, as `program | (sleep 100)`
    std::string stdout_file;            // as `program >FILE`
    std::size_t stdout_lines = SIZE_MAX;  // then close the pipe, as `program | head -n N`
    std::string path_first;             // a folder put first on PATH
    std::vector<std::string> environment;  // NAME=value, added or replacing
    rlim_t file_size_limit = RLIM_INFINITY;  // in bytes, as `ulimit -f`
    // Limits on memory, in bytes: the address space as `ulimit -v`, the data as `ulimit -d`.
    rlim_t address_space_limit = RLIM_INFINITY;
    rlim_t data_limit = RLIM_INFINITY;
    std::vector<int> ignored_signals;     // ignored from the start, as under `nohup`
    std::function<void(pid_t)> while_running;  // called once it has started
    // Then called about every 10 ms while its output is collected, until it returns false.
    std::function<bool(pid_t)> each_tick;
    // Killed (SIGKILL) when it runs longer, so that a program that hangs fails the test
    // instead of holding it up; zero: no limit.
    std::chrono::milliseconds time_limit{0};
};

struct RunResult {
    int status = -1;  // the exit status, or -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

namespace run_program_detail {

// Everything the child needs, made before fork: the child only makes system calls.
struct Launch {
    std::string program;  // found on PATH as execvp would
    std::vector<std::string> argv;
    std::vector<std::string> environment;
    std::vector<char*> argv_pointers;
    std::vector<char*> environment_pointers;
    int stdout_file = -1;
};

inline std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

inline void SetVariable(std::vector<std::string>& environment, const std::string& entry)
{
    const std::string name = entry.substr(0, entry.find('=') + 1);
    for (std::string& existing : environment) {
        if (existing.compare(0, name.size(), name) == 0) {
            existing = entry;
            return;
        }
    }
    environment.push_back(entry);
}

inline std::string FindProgram(const std::string& name, const std::string& path)
{
    if (name.find('/') != std::string::npos)
        return name;
    std::size_t start = 0;
    for (std::size_t end; start <= path.size(); start = end + 1) {
        end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string folder = end == start ? "." : path.substr(start, end - start);
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return name;
}

inline void Prepare(const std::vector<std::string>& argv, const RunOptions& options, Launch& launch)
{
    launch.argv = argv;
    for (char** variable = environ; *variable != nullptr; ++variable)
        launch.environment.emplace_back(*variable);
    const char* inherited_path = std::getenv("PATH");
    std::string path = inherited_path != nullptr ? inherited_path : "/usr/local/bin:/usr/bin:/bin";
    if (!options.path_first.empty())
        path = options.path_first + ":" + path;
    SetVariable(launch.environment, "PATH=" + path);
    for (const std::string& entry : options.environment)
        SetVariable(launch.environment, entry);
    launch.program = FindProgram(argv.at(0), path);
    launch.argv_pointers = Pointers(launch.argv);
    launch.environment_pointers = Pointers(launch.environment);
    if (!options.stdout_file.empty())
        launch.stdout_file = open(options.stdout_file.c_str(),
                                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// Between fork and exec: system calls only, nothing that allocates or locks.
inline void Child(const Launch& launch, const RunOptions& options, int out, int err)
{
    if (chdir(options.cwd.c_str()) != 0)
        _exit(126);
    const std::pair<int, rlim_t> limits[] = {{RLIMIT_FSIZE, options.file_size_limit},
                                             {RLIMIT_AS, options.address_space_limit},
                                             {RLIMIT_DATA, options.data_limit}};
    for (const auto& [resource, bound] : limits) {
        const rlimit limit = {bound, bound};
        if (bound != RLIM_INFINITY && setrlimit(resource, &limit) != 0)
            _exit(126);
    }
    if (options.close_stdout)
        close(STDOUT_FILENO);
    else
        dup2(launch.stdout_file >= 0 ? launch.stdout_file : out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // The test process may have signals blocked or ignored; a program starts without.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int number = 1; number < NSIG; ++number)
        signal(number, SIG_DFL);  // refused for those that cannot be changed
    for (const int ignored : options.ignored_signals)
        signal(ignored, SIG_IGN);
    execve(launch.program.c_str(), launch.argv_pointers.data(),
           launch.environment_pointers.data());
    _exit(127);
}

// Reads both pipes to their ends; stops reading standard output after `lines` lines, or
// at once when it is to stay unread.
inline void Collect(int out, int err, pid_t pid, const RunOptions& options, RunResult& result)
{
    std::size_t seen = 0;
    pollfd fds[2] = {{options.unread_stdout ? -1 : out, POLLIN, 0}, {err, POLLIN, 0}};
    bool ticking = bool(options.each_tick);
    const bool limited = options.time_limit.count() > 0;
    bool killed = false;
    auto deadline = std::chrono::steady_clock::now() + options.time_limit;
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        ticking = ticking && options.each_tick(pid);
        int wait = ticking ? 10 : -1;
        if (limited) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 && killed)
                break;  // a process it started still holds the pipes: stop collecting
            if (left.count() <= 0) {
                kill(pid, SIGKILL);
                killed = true;
                deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
                continue;
            }
            if (wait < 0 || left.count() < wait)
                wait = int(left.count());
        }
        if (poll(fds, 2, wait) < 0)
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
            if (got <= 0 || (i == 0 && seen >= options.stdout_lines)) {
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
    for (pollfd& fd : fds) {
        if (fd.fd >= 0)
            close(fd.fd);
    }
}

}  // namespace run_program_detail

// Runs `argv` (the program first) and waits for it.
inline RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {})
{
    using namespace run_program_detail;
    int out[2], err[2];
    RunResult result;
    if (pipe2(out, O_CLOEXEC) != 0)
        return result;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return result;
    }
    Launch launch;
    Prepare(argv, options, launch);
    const pid_t pid = fork();
    if (pid == 0)
        Child(launch, options, out[1], err[1]);
    close(out[1]);
    close(err[1]);
    if (launch.stdout_file >= 0)
        close(launch.stdout_file);
    if (options.while_running)
        options.while_running(pid);
    Collect(out[0], err[0], pid, options, result);
    int status = 0;
    waitpid(pid, &status, 0);
    if (options.unread_stdout)
        close(out[0]);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
