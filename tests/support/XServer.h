// XServer.h: a private X display for one test: Xvfb on a free display number, admitting
// only holders of its own cookie, and on demand an XSETTINGS manager (xsettingsd) serving
// chosen settings there. Both are stopped with the object; the server can be frozen.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

class XServer {
public:
    XServer()
    {
        WriteAuthority();
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            return;
        // Xvfb writes the display number it took on descriptor 3 once it accepts clients.
        server_ = Start({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-auth", Authority()},
                        {}, ready[1], 3);
        close(ready[1]);
        std::string number;
        if (server_ > 0 && ReadUntil(ready[0], "\n", number))
            display_ = ":" + number.substr(0, number.find('\n'));
        close(ready[0]);
    }
    ~XServer()
    {
        Stop(settings_);
        Stop(server_);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Running() const { return !display_.empty(); }
    // ":N", for DISPLAY.
    const std::string& Display() const { return display_; }
    // The cookie file, for XAUTHORITY: without it the server refuses a client.
    std::string Authority() const { return dir_ / "authority"; }
    // Stops the server (SIGSTOP): it still accepts connections, as the kernel completes
    // them, but answers nothing from then on.
    void Freeze() const
    {
        if (server_ > 0)
            kill(server_, SIGSTOP);
    }

    // Starts xsettingsd serving `settings` (its configuration syntax, e.g.
    // `Net/IconThemeName "Tango"`) and waits until it owns the display's settings.
    bool ServeSettings(const std::string& settings)
    {
        std::ofstream(dir_ / "xsettingsd.conf") << settings << "\n";
        int log[2];
        if (pipe2(log, O_CLOEXEC) != 0)
            return false;
        settings_ = Start({"xsettingsd", "-c", dir_ / "xsettingsd.conf"},
                          {"DISPLAY=" + display_, "XAUTHORITY=" + Authority()}, log[1],
                          STDERR_FILENO);
        close(log[1]);
        std::string said;
        const bool serving = settings_ > 0 && ReadUntil(log[0], "Took ownership", said);
        close(log[0]);
        return serving;
    }

private:
    // One MIT-MAGIC-COOKIE-1 entry for any address and display (the empty number).
    void WriteAuthority() const
    {
        std::random_device random;
        std::string cookie;
        for (int i = 0; i < 16; ++i)
            cookie += char(random() & 0xff);
        const auto counted = [](const std::string& bytes) {
            const std::size_t size = bytes.size();
            return std::string{char(size >> 8), char(size & 0xff)} + bytes;
        };
        std::ofstream(Authority(), std::ios::binary)
            << std::string("\xff\xff", 2) << counted("") << counted("")
            << counted("MIT-MAGIC-COOKIE-1") << counted(cookie);
    }

    // Starts `argv` with `env` added, `fd` as its descriptor `as`, everything else quiet.
    static pid_t Start(const std::vector<std::string>& argv, std::vector<std::string> env, int fd,
                       int as)
    {
        std::vector<char*> args, envp;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        for (char** var = environ; *var != nullptr; ++var)
            env.emplace_back(*var);
        for (std::string& var : env)
            envp.push_back(var.data());
        envp.push_back(nullptr);
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            dup2(fd, as);
            execvpe(args[0], args.data(), envp.data());
            _exit(127);
        }
        close(null);
        return pid;
    }

    // Reads `fd` until `text` appears, for at most thirty seconds: on a busy machine Xvfb
    // can take seconds to start.
    static bool ReadUntil(int fd, const std::string& text, std::string& read_so_far)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (read_so_far.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wait = {fd, POLLIN, 0};
            char block[512];
            ssize_t got = 0;
            if (left.count() <= 0 || poll(&wait, 1, int(left.count())) <= 0 ||
                (got = read(fd, block, sizeof block)) <= 0)
                return false;
            read_so_far.append(block, std::size_t(got));
        }
        return true;
    }

    // Asks `pid` to end and waits for it; one that has not ended after five seconds is
    // killed, so that a server that misses the request cannot hold up the test.
    static void Stop(pid_t pid)
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        kill(pid, SIGCONT);  // a frozen server takes the signal once it runs again
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                return;
            }
            usleep(10000);
        }
    }

    TempDir dir_;
    pid_t server_ = -1;
    pid_t settings_ = -1;
    std::string display_;
};
