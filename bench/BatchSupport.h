// BatchSupport.h: what the batch benchmarks share: the conversion of a list of entries,
// standard output on /dev/null or a file while one runs, and its time per entry.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Message.h"
#include "platform/linux/icon/ThumbnailsAhead.h"
#include "support/QuesselAppAccess.h"

// Converts each entry through the application's conversion job, their thumbnails made
// ahead as the backend makes them for a launch (QUESSEL_THUMBNAIL_THREADS=0: none).
inline void ConvertEach(const std::vector<std::string>& entries)
{
    BMessage launch(B_ARGV_RECEIVED);
    launch.AddString("argv", "quessel");
    for (const std::string& entry : entries)
        launch.AddString("argv", entry.c_str());
    const ThumbnailsAhead ahead(launch);
    for (const std::string& entry : entries) {
        entry_ref ref;
        get_ref_for_path(entry.c_str(), &ref);
        QuesselAppAccess::MakeTrelvix(ref);
    }
}

// Standard output on the file at `path` (/dev/null, or a regular file) for one benchmark.
class TraceTo {
public:
    explicit TraceTo(std::string path) : path_(std::move(path)), saved_(dup(STDOUT_FILENO))
    {
        Restart();
    }
    ~TraceTo()
    {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    TraceTo(const TraceTo&) = delete;
    TraceTo& operator=(const TraceTo&) = delete;

    // Starts the trace afresh (an empty file), so a file does not grow run after run.
    void Restart()
    {
        std::fflush(stdout);
        const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDOUT_FILENO);
        close(fd);
    }

private:
    std::string path_;
    int saved_;
};

// Reports the time per entry of a benchmark that handles `entries` entries an iteration.
inline void PerEntry(benchmark::State& state, int entries)
{
    state.counters["per_entry"] = benchmark::Counter(double(state.iterations()) * entries,
                                                     benchmark::Counter::kIsRate |
                                                         benchmark::Counter::kInvert);
}
