// Watchdog.h: runs a step that a regression would leave blocked on a FIFO, so that the
// regression fails its test instead of hanging the suite.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

// Runs `step` on a thread of its own: true when it ends within `seconds`. Otherwise the
// step is taken to be blocked opening or reading the FIFO at `fifo`: a writer opens and
// closes it, again and again, until the step goes on and ends, and false is returned.
// A step still running a minute later aborts the program, which fails rather than hangs.
inline bool EndsWithin(int seconds, const std::string& fifo, const std::function<void()>& step)
{
    std::packaged_task<void()> task(step);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    const bool in_time = done.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        if (std::chrono::steady_clock::now() > give_up) {
            std::fprintf(stderr, "EndsWithin: the step is still blocked on %s\n", fifo.c_str());
            std::abort();
        }
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            close(fd);
    }
    runner.join();
    done.get();
    return in_time;
}
