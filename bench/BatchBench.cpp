// BatchBench.cpp: a batch of 1,000 conversions of real entries in one process (text files,
// images, folders), into fresh names and again over the existing point files, each next to
// plain open/write/close of the same point files and one write of each entry's trace;
// the trace goes to /dev/null (argument 0) or to a regular file (argument 1).
#include <benchmark/benchmark.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "BatchSupport.h"
#include "support/TempDir.h"

namespace {

constexpr int kEntries = 1000;

// 400 text files, 300 PNG images and 300 folders, each converted once: its point file and
// its trace, as the conversion wrote them.
struct Batch {
    TempDir dir;
    TempDir trace_dir;  // on the same file system, for the trace file
    std::vector<std::string> entries;
    std::vector<std::string> point_files;
    std::vector<std::string> contents;
    std::vector<std::string> traces;

    Batch()
    {
        GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
        gdk_pixbuf_fill(image, 0x3366ccff);
        for (int i = 0; i < kEntries; ++i) {
            const std::string base = dir / std::to_string(i);
            if (i % 10 < 4) {
                entries.push_back(base + ".txt");
                std::ofstream(entries.back()) << "note " << i << "\n";
            } else if (i % 10 < 7) {
                entries.push_back(base + ".png");
                gdk_pixbuf_save(image, entries.back().c_str(), "png", nullptr, nullptr);
            } else {
                entries.push_back(base);
                mkdir(base.c_str(), 0755);
            }
            point_files.push_back(entries.back() + ".trelvix");
        }
        g_object_unref(image);
        TakeTraces();
        for (const std::string& file : point_files)
            contents.push_back(Contents(file));
    }

    static std::string Contents(const std::string& file)
    {
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        return text.str();
    }

    std::string TraceFile() const { return trace_dir / "trace"; }

    void TakeTraces()
    {
        {
            TraceTo trace(TraceFile());
            ConvertAll();
        }
        const std::string all = Contents(TraceFile());
        std::size_t start = 0;
        for (int i = 0; i < kEntries; ++i) {
            const std::size_t next = all.find("Got the icon.\n", start + 1);
            traces.push_back(all.substr(start, next - start));
            start = next;
        }
    }

    void ConvertAll() { ConvertEach(entries); }

    // What the batch costs at least: each point file opened, written in one piece and
    // closed, and each entry's trace written in one piece.
    void WriteAll()
    {
        for (int i = 0; i < kEntries; ++i) {
            const int fd = open(point_files[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            benchmark::DoNotOptimize(write(fd, contents[i].data(), contents[i].size()));
            close(fd);
            benchmark::DoNotOptimize(write(STDOUT_FILENO, traces[i].data(), traces[i].size()));
        }
    }

    void RemovePointFiles()
    {
        for (const std::string& file : point_files)
            unlink(file.c_str());
    }
};

Batch& TheBatch()
{
    static Batch batch;
    return batch;
}

// Runs `batch_step` once per iteration; with `fresh`, no point file exists when it starts.
template <class Step>
void RunBatch(benchmark::State& state, bool fresh, Step batch_step)
{
    Batch& batch = TheBatch();
    TraceTo trace(state.range(0) != 0 ? batch.TraceFile() : "/dev/null");
    for (auto _ : state) {
        state.PauseTiming();
        trace.Restart();
        if (fresh)
            batch.RemovePointFiles();
        state.ResumeTiming();
        batch_step(batch);
        std::fflush(stdout);
    }
    PerEntry(state, kEntries);
}

void BM_ConvertFresh(benchmark::State& state)
{
    RunBatch(state, true, [](Batch& batch) { batch.ConvertAll(); });
}

void BM_WriteFresh(benchmark::State& state)
{
    RunBatch(state, true, [](Batch& batch) { batch.WriteAll(); });
}

void BM_ConvertOver(benchmark::State& state)
{
    RunBatch(state, false, [](Batch& batch) { batch.ConvertAll(); });
}

void BM_WriteOver(benchmark::State& state)
{
    RunBatch(state, false, [](Batch& batch) { batch.WriteAll(); });
}

BENCHMARK(BM_ConvertFresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteFresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertOver)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteOver)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
