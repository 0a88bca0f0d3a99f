// BatchBench.cpp: a batch of 1,000 conversions of real entries in one process, taken in turn
// with the two floors of the same output, so that all three run under the same load:
// - the conversion, through the application's conversion job;
// - plain writes: each point file opened, written in one piece and closed, and each
//   entry's trace written in one piece;
// - the atomic floor: the same bytes through the system calls alone that a safe
//   replacement needs: a look at the name, an unnamed file in the folder, the write, the
//   type attribute, and its naming (linked in place, or linked beside and renamed over).
// Arguments: the mix (0: a user's folder, 1: the older all-small mix), where the batch
// starts (0: fresh names, 1: over the point files as the conversion wrote them, 2: over
// point files that differ) and the trace (0: /dev/null, 1: a regular file). An iteration
// runs the whole batch once each way, in an order that turns each iteration, each after
// what is in memory has been written back to disk (untimed); the counters are the medians
// of the per-entry times in microseconds, and the ratios of those medians.
#include <benchmark/benchmark.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "BatchSupport.h"
#include "support/TempDir.h"

namespace {

constexpr int kEntries = 1000;
constexpr int kIterations = 9;

// The text files of a user's folder: twelve kinds, each by its name and a line of content.
constexpr std::array<std::pair<const char*, const char*>, 12> kTextKinds = {{
    {"txt", "plain notes\n"},
    {"c", "#include <stdio.h>\nint main(void) { return 0; }\n"},
    {"h", "#pragma once\nint f(void);\n"},
    {"cpp", "#include <vector>\nint g() { return 1; }\n"},
    {"py", "#!/usr/bin/env python3\nprint(1)\n"},
    {"sh", "#!/bin/sh\necho 1\n"},
    {"md", "# Heading\n\nSome *text*.\n"},
    {"html", "<!DOCTYPE html>\n<html><body></body></html>\n"},
    {"css", "body { margin: 0; }\n"},
    {"js", "function f() { return 1; }\n"},
    {"json", "{\"entry\": 1}\n"},
    {"xml", "<?xml version=\"1.0\"?>\n<entry/>\n"},
}};

// An RGBA picture with gradients, noise and varying transparency, as icons and
// screenshots have, so that it compresses as such pictures do.
void SaveVariedPng(const std::string& path, int width, int height, std::mt19937& random)
{
    GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    guchar* pixels = gdk_pixbuf_get_pixels(image);
    const int stride = gdk_pixbuf_get_rowstride(image);
    const auto base = std::uint8_t(random());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            guchar* p = pixels + std::ptrdiff_t(stride) * y + 4 * x;
            p[0] = guchar(base + 3 * x + random() % 8);
            p[1] = guchar(base + 2 * y + random() % 8);
            p[2] = guchar(base + x * y / 7);
            p[3] = guchar(base + 5 * x - 3 * y);
        }
    }
    gdk_pixbuf_save(image, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(image);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A user's folder: 1,000 entries four folders deep, 600 text files of 12 kinds, 300 RGBA
// PNGs of 16 to 256 px (a third of them not square) and 100 folders.
std::vector<std::string> UserMix(const TempDir& dir)
{
    std::mt19937 random(16);
    std::vector<std::string> entries;
    for (int i = 0; i < kEntries; ++i) {
        const std::string folder = dir / ("p" + std::to_string(i / 100) + "/q/r/s");
        if (i % 100 == 0)
            std::filesystem::create_directories(folder);
        const std::string base = folder + "/" + std::to_string(i);
        if (i % 10 < 6) {
            const auto& [extension, text] = kTextKinds[std::size_t(i) % kTextKinds.size()];
            entries.push_back(base + "." + extension);
            WriteFile(entries.back(), text + std::to_string(i) + "\n");
        } else if (i % 10 < 9) {
            const int width = 16 + int(random() % 241);
            const int height = i % 3 == 0 ? 16 + int(random() % 241) : width;
            entries.push_back(base + ".png");
            SaveVariedPng(entries.back(), width, height, random);
        } else {
            entries.push_back(base);
            mkdir(base.c_str(), 0755);
        }
    }
    return entries;
}

// The older mix, all in one folder: 400 text files, 300 PNGs of 16 px in one colour and
// 300 folders.
std::vector<std::string> SmallMix(const TempDir& dir)
{
    GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
    gdk_pixbuf_fill(image, 0x3366ccff);
    std::vector<std::string> entries;
    for (int i = 0; i < kEntries; ++i) {
        const std::string base = dir / std::to_string(i);
        if (i % 10 < 4) {
            entries.push_back(base + ".txt");
            WriteFile(entries.back(), "note " + std::to_string(i) + "\n");
        } else if (i % 10 < 7) {
            entries.push_back(base + ".png");
            gdk_pixbuf_save(image, entries.back().c_str(), "png", nullptr, nullptr);
        } else {
            entries.push_back(base);
            mkdir(base.c_str(), 0755);
        }
    }
    g_object_unref(image);
    return entries;
}

std::string Contents(const std::string& file)
{
    std::stringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

// The entries of one mix, each converted once: its point file and its trace, as the
// conversion wrote them.
struct Batch {
    TempDir dir;
    TempDir trace_dir;  // on the same file system, for the trace file
    std::vector<std::string> entries;
    std::vector<std::string> point_files;
    std::vector<std::string> folders;   // each point file's
    std::vector<std::string> beside;    // a hidden name beside each point file
    std::vector<std::string> contents;
    std::vector<std::string> traces;

    explicit Batch(bool user_mix)
    {
        entries = user_mix ? UserMix(dir) : SmallMix(dir);
        for (const std::string& entry : entries) {
            point_files.push_back(entry + ".trelvix");
            folders.push_back(FolderOf(entry));
            beside.push_back(folders.back() + "/.floor." + entry.substr(entry.rfind('/') + 1));
        }
        TakeTraces();
        for (const std::string& file : point_files)
            contents.push_back(Contents(file));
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

    void WritePlainly()
    {
        for (int i = 0; i < kEntries; ++i) {
            const int fd =
                open(point_files[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            benchmark::DoNotOptimize(write(fd, contents[i].data(), contents[i].size()));
            close(fd);
            WriteTrace(i);
        }
    }

    void WriteAtomically()
    {
        for (int i = 0; i < kEntries; ++i) {
            struct stat st;
            const bool replacing = lstat(point_files[i].c_str(), &st) == 0;
            const int fd = open(folders[i].c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            benchmark::DoNotOptimize(write(fd, contents[i].data(), contents[i].size()));
            fsetxattr(fd, "user.mime_type", "text/plain", 10, 0);
            char self[32];
            std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
            // The link follows /proc's link to the file itself, as link(2) alone does not.
            const auto name = [&self](const std::string& as) {
                return linkat(AT_FDCWD, self, AT_FDCWD, as.c_str(), AT_SYMLINK_FOLLOW) == 0;
            };
            if (!replacing)
                name(point_files[i]);
            else if (name(beside[i]))
                rename(beside[i].c_str(), point_files[i].c_str());
            close(fd);
            WriteTrace(i);
        }
    }

    void WriteTrace(int i)
    {
        benchmark::DoNotOptimize(write(STDOUT_FILENO, traces[i].data(), traces[i].size()));
    }

    // Writes back what the steps before left in memory, as a user's folder holds its
    // earlier point files on disk: otherwise a run pays for the write-back of the one
    // before, and over earlier files waits on their write-back as it frees them.
    void SettleOnDisk() const
    {
        const int fd = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        syncfs(fd);
        close(fd);
    }

    void RemovePointFiles()
    {
        for (const std::string& file : point_files)
            unlink(file.c_str());
    }

    // Every point file as the conversion wrote it, with its last byte changed, so that a
    // conversion over it writes other bytes.
    void ChangePointFiles()
    {
        for (int i = 0; i < kEntries; ++i) {
            std::string changed = contents[i];
            changed.back() = changed.back() == '\n' ? ' ' : '\n';
            WriteFile(point_files[i], changed);
        }
    }
};

Batch& TheBatch(bool user_mix)
{
    static Batch user(true);
    static Batch small(false);
    return user_mix ? user : small;
}

enum Start { kFresh, kOverSame, kOverChanged };

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_Batch(benchmark::State& state)
{
    Batch& batch = TheBatch(state.range(0) == 0);
    const auto start = Start(state.range(1));
    TraceTo trace(state.range(2) != 0 ? batch.TraceFile() : "/dev/null");
    using Way = void (Batch::*)();
    const std::array<Way, 3> ways = {&Batch::ConvertAll, &Batch::WritePlainly,
                                     &Batch::WriteAtomically};
    std::array<std::vector<double>, 3> per_entry;  // microseconds, for each way
    int turn = 0;
    for (auto _ : state) {
        double converting = 0;
        for (std::size_t k = 0; k < ways.size(); ++k) {
            const std::size_t way = (k + std::size_t(turn)) % ways.size();
            trace.Restart();
            if (start == kFresh)
                batch.RemovePointFiles();
            else if (start == kOverChanged)
                batch.ChangePointFiles();
            batch.SettleOnDisk();
            const auto began = std::chrono::steady_clock::now();
            (batch.*ways[way])();
            std::fflush(stdout);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
            per_entry[way].push_back(took.count() * 1e6 / kEntries);
            if (way == 0)
                converting = took.count();
        }
        state.SetIterationTime(converting);
        ++turn;
    }
    const double convert = Median(per_entry[0]), plain = Median(per_entry[1]),
                 atomic = Median(per_entry[2]);
    state.counters["convert_us"] = convert;
    state.counters["plain_us"] = plain;
    state.counters["atomic_us"] = atomic;
    state.counters["x_plain"] = convert / plain;
    state.counters["x_atomic"] = convert / atomic;
}

BENCHMARK(BM_Batch)
    ->ArgNames({"small_mix", "start", "trace_file"})
    ->ArgsProduct({{0, 1}, {kFresh, kOverSame, kOverChanged}, {0, 1}})
    ->Iterations(kIterations)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
