// PointBench.cpp: the cost of one entry's point file and trace, made in memory, next to
// printf-based formatting of the same lines and a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "point/IconSampler.h"

namespace {

// Each pixel is a one-byte index into the palette, so with 256 colours no value of bits can reach
// past the end of it.
struct Entry {
    std::array<rgb_color, 256> palette;
    std::array<std::uint8_t, 32 * 32> bits;
};

// Deterministic, so every benchmark in this file formats the same pixels. Values wrap modulo 256:
// palette entry 100 is 100, 44 (300 - 256), 188 (700 - 512), 0.
Entry MakeEntry()
{
    Entry entry;
    for (int i = 0; i < 256; ++i)
        entry.palette[i] = {std::uint8_t(i), std::uint8_t(i * 3), std::uint8_t(i * 7),
                            std::uint8_t(i < 128 ? 0 : 255)};
    // Adding the row number makes the rows differ: 13 * 32 alone would shift each row by 160 and
    // repeat after eight. Pixel 32, the start of row 1, is 417, stored as 161.
    for (int i = 0; i < 32 * 32; ++i)
        entry.bits[i] = std::uint8_t(i * 13 + i / 32);
    return entry;
}

// Memory streams without stdio buffering, so each block is copied once.
struct MemoryOutputs {
    // The buffers are declared before the streams because members initialise in order and Open
    // needs allocated memory. They must keep their size while the streams are open, since fmemopen
    // holds the raw pointer and cannot grow it.
    std::vector<char> file = std::vector<char>(1 << 17);
    std::vector<char> trace = std::vector<char>(1 << 18);
    std::FILE* file_fp = Open(file);
    std::FILE* trace_fp = Open(trace);
    ~MemoryOutputs()
    {
        std::fclose(file_fp);
        std::fclose(trace_fp);
    }
    static std::FILE* Open(std::vector<char>& memory)
    {
        std::FILE* fp = fmemopen(memory.data(), memory.size(), "w");
        std::setvbuf(fp, nullptr, _IONBF, 0);
        return fp;
    }
    // Needed before each conversion: the streams have a fixed size and would fill up if every
    // iteration appended.
    void Rewind()
    {
        std::rewind(file_fp);
        std::rewind(trace_fp);
    }
    // The positions count from the last Rewind, so this is one iteration's output, which callers
    // multiply by the iteration count.
    std::size_t Bytes() { return std::size_t(std::ftell(file_fp) + std::ftell(trace_fp)); }
};

// Follows the call order of QuesselApp::MakeTrelvix: comments, count, points, then Finish.
void Convert(const Entry& entry, MemoryOutputs& out)
{
    PointWriter writer(out.file_fp);
    writer.WriteComments();
    writer.WriteCount();
    SampleIcon(entry.bits.data(), 32, entry.palette.data(), writer, out.trace_fp);
    writer.Finish();
}

void BM_EntryToMemory(benchmark::State& state)
{
    const Entry entry = MakeEntry();
    MemoryOutputs out;
    for (auto _ : state) {
        out.Rewind();
        Convert(entry, out);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * out.Bytes()));
}
BENCHMARK(BM_EntryToMemory);

void BM_PrintfSameLines(benchmark::State& state)
{
    const Entry entry = MakeEntry();
    MemoryOutputs out;
    // Gives printf the buffering that Open turned off, as it makes three small writes per pixel.
    // This has to precede any output on the streams.
    std::setvbuf(out.file_fp, nullptr, _IOFBF, BUFSIZ);
    std::setvbuf(out.trace_fp, nullptr, _IOFBF, BUFSIZ);
    for (auto _ : state) {
        out.Rewind();
        std::fprintf(out.file_fp, "; trelvix object, written by quessel\n; Courtesy of %s\n#N%d\n",
                     "Kestrune (quessel@kestrune.example)", 1024);
        std::fprintf(out.trace_fp, "bits = %08lx, bpr = %d\n", (unsigned long)entry.bits.data(), 32);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const std::uint8_t byte = entry.bits[32 * y + x];
                const rgb_color c = entry.palette[byte];
                // Dividing by 31 puts the last column and row at exactly 1; x = 15 gives 0.483871.
                // Each value is rounded to float before printf sees it as a double.
                const double v[6] = {float(x / 31.0),       float(y / 31.0),
                                     float(c.alpha / 255.0), float(c.red / 255.0),
                                     float(c.green / 255.0), float(c.blue / 255.0)};
                std::fprintf(out.trace_fp, "bits[%d, %d] = %d\n", x, y, byte);
                std::fprintf(out.trace_fp, "(%f, %f, %f) = r: %f, g: %f, b: %f\n", v[0], v[1],
                             v[2], v[3], v[4], v[5]);
                std::fprintf(out.file_fp, "#P%f %f %f %f %f %f\n", v[0], v[1], v[2], v[3], v[4],
                             v[5]);
            }
        }
        // Keeps the cost of emptying the buffers inside the timed iteration.
        std::fflush(out.file_fp);
        std::fflush(out.trace_fp);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * out.Bytes()));
}
BENCHMARK(BM_PrintfSameLines);

void BM_MemcpySameBytes(benchmark::State& state)
{
    const Entry entry = MakeEntry();
    MemoryOutputs made;
    // One untimed conversion supplies both the bytes to copy and their lengths.
    Convert(entry, made);
    const std::size_t file_bytes = std::size_t(std::ftell(made.file_fp));
    const std::size_t trace_bytes = std::size_t(std::ftell(made.trace_fp));
    std::vector<char> file(file_bytes), trace(trace_bytes);
    for (auto _ : state) {
        std::memcpy(file.data(), made.file.data(), file_bytes);
        std::memcpy(trace.data(), made.trace.data(), trace_bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * (file_bytes + trace_bytes)));
}
BENCHMARK(BM_MemcpySameBytes);

}  // namespace
