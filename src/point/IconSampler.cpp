// IconSampler.cpp: the per-pixel loop; trace lines are assembled from made texts a row at a time.
#include "point/IconSampler.h"

#include <array>
#include <charconv>
#include <cstring>

namespace {

// The decimal text of 0 to 255: up to three digits, then the length.
struct SmallInt {
    char digits[3];
    std::uint8_t length;
};

constexpr std::array<SmallInt, 256> MakeSmallInts()
{
    std::array<SmallInt, 256> ints{};
    for (int i = 0; i < 256; ++i) {
        SmallInt& n = ints[i];
        if (i >= 100)
            n.digits[n.length++] = char('0' + i / 100);
        if (i >= 10)
            n.digits[n.length++] = char('0' + i / 10 % 10);
        n.digits[n.length++] = char('0' + i % 10);
    }
    return ints;
}

constexpr std::array<SmallInt, 256> kSmallInts = MakeSmallInts();

// A pixel's trace is assembled from four made pieces, each copied whole and then
// stepped over by its length, so a pixel costs a few wide copies:
//   "bits[x, y] = " | "byte" | "\n(fx, fy, " | "fz) = r: fr, g: fg, b: fb\n"
// The first and third depend only on the position, the second on the pixel byte and
// the last on its palette entry.
struct PositionTrace {
    char head[16];  // "bits[31, 31] = " is 15 bytes
    std::uint8_t head_length;
    char middle[24];  // "\n(0.000000, 0.000000, " is 22 bytes
};
constexpr std::size_t kMiddleLength = 22;

struct EntryTrace {
    char tail[56];  // 50 bytes
};
constexpr std::size_t kTailLength = 50;

// The longest pixel trace, with room for the whole copies that run past its end.
constexpr std::size_t kMaxPixelTrace = 15 + 3 + kMiddleLength + kTailLength;
constexpr std::size_t kCopySlack = 16;

template <std::size_t N>
char* Put(const char (&text)[N], char* out)
{
    std::memcpy(out, text, N - 1);
    return out + N - 1;
}

char* Put(const PointNumber& number, char* out)
{
    std::memcpy(out, number.text, kNumberWidth);
    return out + kNumberWidth;
}

PositionTrace MakePositionTrace(int x, int y)
{
    const NumberTable& numbers = Numbers();
    PositionTrace trace{};
    char* out = Put("bits[", trace.head);
    out = std::to_chars(out, out + 2, x).ptr;
    out = Put(", ", out);
    out = std::to_chars(out, out + 2, y).ptr;
    out = Put("] = ", out);
    trace.head_length = static_cast<std::uint8_t>(out - trace.head);
    out = Put("\n(", trace.middle);
    out = Put(numbers.Position(x), out);
    out = Put(", ", out);
    out = Put(numbers.Position(y), out);
    Put(", ", out);
    return trace;
}

using PositionTraces = std::array<PositionTrace, kIconSize * kIconSize>;

const PositionTraces& Positions()
{
    static const PositionTraces traces = [] {
        PositionTraces made;
        for (int i = 0; i < kIconSize * kIconSize; ++i)
            made[i] = MakePositionTrace(i % kIconSize, i / kIconSize);
        return made;
    }();
    return traces;
}

void MakeEntryTrace(const NumberTable& numbers, const rgb_color& colour, EntryTrace& trace)
{
    char* out = Put(numbers.Channel(colour.alpha), trace.tail);
    out = Put(") = r: ", out);
    out = Put(numbers.Channel(colour.red), out);
    out = Put(", g: ", out);
    out = Put(numbers.Channel(colour.green), out);
    out = Put(", b: ", out);
    out = Put(numbers.Channel(colour.blue), out);
    Put("\n", out);
}

void TraceStride(const std::uint8_t* bits, std::int32_t bytes_per_row, std::FILE* trace)
{
    char line[64];
    char* out = Put("bits = ", line);
    char digits[2 * sizeof(std::uintptr_t)];
    const auto address = reinterpret_cast<std::uintptr_t>(bits);
    const char* digits_end = std::to_chars(digits, digits + sizeof digits, address, 16).ptr;
    for (auto count = digits_end - digits; count < 8; ++count)
        *out++ = '0';
    std::memcpy(out, digits, static_cast<std::size_t>(digits_end - digits));
    out += digits_end - digits;
    out = Put(", bpr = ", out);
    out = std::to_chars(out, line + sizeof line, bytes_per_row).ptr;
    *out++ = '\n';
    std::fwrite(line, 1, static_cast<std::size_t>(out - line), trace);
}

}  // namespace

void SampleIcon(const std::uint8_t* bits, std::int32_t bytes_per_row,
                const rgb_color* colours_8bit, PointWriter& writer, std::FILE* trace)
{
    const NumberTable& numbers = Numbers();
    const PositionTraces& positions = Positions();
    std::array<EntryTrace, 256> entries;
    for (int i = 0; i < 256; ++i)
        MakeEntryTrace(numbers, colours_8bit[i], entries[i]);
    TraceStride(bits, bytes_per_row, trace);
    char row_trace[kIconSize * kMaxPixelTrace + kCopySlack];
    for (int y = 0; y < kIconSize; ++y) {
        char* out = row_trace;
        for (int x = 0; x < kIconSize; ++x) {
            const std::uint32_t offset = static_cast<std::uint32_t>(bytes_per_row) * y + x;
            const std::uint8_t byte = bits[offset];
            const rgb_color& colour = colours_8bit[byte];
            const PositionTrace& position = positions[kIconSize * y + x];
            std::memcpy(out, position.head, sizeof position.head);
            out += position.head_length;
            std::memcpy(out, kSmallInts[byte].digits, sizeof kSmallInts[byte].digits);
            out += kSmallInts[byte].length;
            std::memcpy(out, position.middle, sizeof position.middle);
            out += kMiddleLength;
            std::memcpy(out, entries[byte].tail, sizeof entries[byte].tail);
            out += kTailLength;
            writer.WritePoint(numbers.Position(x), numbers.Position(y),
                              numbers.Channel(colour.alpha), numbers.Channel(colour.red),
                              numbers.Channel(colour.green), numbers.Channel(colour.blue));
        }
        std::fwrite(row_trace, 1, static_cast<std::size_t>(out - row_trace), trace);
    }
    // The points are handed on when the writer finishes; the trace is never behind them.
    std::fflush(trace);
}
