// BatchBench.cpp: 1,000 conversions of real entries in one process (text files, images,
// folders; trace to /dev/null), next to writing the same point files with plain write().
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

// 400 text files, 300 PNG images and 300 folders, converted once so the files exist.
struct Batch {
    TempDir dir;
    std::vector<std::string> entries;
    std::vector<std::string> point_files;
    std::vector<std::string> contents;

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
        ConvertEach(entries);
        for (const std::string& file : point_files) {
            std::stringstream text;
            text << std::ifstream(file).rdbuf();
            contents.push_back(text.str());
        }
    }
};

Batch& TheBatch()
{
    static Batch batch;
    return batch;
}

void BM_ConvertBatch(benchmark::State& state)
{
    QuietStdout quiet;
    Batch& batch = TheBatch();
    for (auto _ : state)
        ConvertEach(batch.entries);
    PerEntry(state, kEntries);
}
BENCHMARK(BM_ConvertBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteSameFiles(benchmark::State& state)
{
    Batch& batch = TheBatch();
    for (auto _ : state) {
        for (int i = 0; i < kEntries; ++i) {
            const int fd = open(batch.point_files[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            benchmark::DoNotOptimize(write(fd, batch.contents[i].data(), batch.contents[i].size()));
            close(fd);
        }
    }
    PerEntry(state, kEntries);
}
BENCHMARK(BM_WriteSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
