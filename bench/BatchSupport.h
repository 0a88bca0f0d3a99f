// BatchSupport.h: what the batch benchmarks share: the conversion of a list of entries,
// standard output on /dev/null while one runs, and its time per entry.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/QuesselAppAccess.h"

// Converts each entry through the application's conversion job.
inline void ConvertEach(const std::vector<std::string>& entries)
{
    for (const std::string& entry : entries) {
        entry_ref ref;
        get_ref_for_path(entry.c_str(), &ref);
        QuesselAppAccess::MakeTrelvix(ref);
    }
}

// Standard output on /dev/null for one benchmark.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_;
};

// Reports the time per entry of a benchmark that handles `entries` entries an iteration.
inline void PerEntry(benchmark::State& state, int entries)
{
    state.counters["per_entry"] = benchmark::Counter(double(state.iterations()) * entries,
                                                     benchmark::Counter::kIsRate |
                                                         benchmark::Counter::kInvert);
}
