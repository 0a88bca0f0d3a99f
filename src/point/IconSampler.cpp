// IconSampler.cpp: the per-pixel loop; trace lines are assembled from made texts a row at a time.
#include "point/IconSampler.h"

#include <array>
#include <charconv>
#include <cstring>

namespace {

// The decimal text of 0 to 255: up to three digits, then the length; copied whole.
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

// A pixel's point line is two made pieces, its position's and its palette entry's (see
// PointWriter). Its trace is assembled from made pieces too, each copied whole and then
// stepped over by its length, so that a pixel costs a few wide copies:
//   "bits[x, y] = " | "byte" | "\n(fx, fy, " | "fz) = r: " | "fr, g: " | "fg, b: " | "fb\n"
// The first and third depend only on the position, the second on the pixel byte and
// the last four each on one channel of its palette entry. These are the fixed texts
// around the numbers, and each piece's length follows from them.
constexpr char kHeadStart[] = "bits[";
constexpr char kSeparator[] = ", ";
constexpr char kHeadEnd[] = "] = ";
constexpr char kMiddleStart[] = "\n(";
constexpr char kAlphaEnd[] = ") = r: ";
constexpr char kRedEnd[] = ", g: ";
constexpr char kGreenEnd[] = ", b: ";
constexpr char kBlueEnd[] = "\n";

template <std::size_t N>
constexpr std::size_t Length(const char (&)[N])
{
    return N - 1;
}

// A position's decimal text has at most two digits.
static_assert(kIconSize - 1 < 100);
constexpr std::size_t kPositionDigits = 2;
constexpr std::size_t kMaxHeadLength =
    Length(kHeadStart) + kPositionDigits + Length(kSeparator) + kPositionDigits + Length(kHeadEnd);
constexpr std::size_t kMiddleLength =
    Length(kMiddleStart) + 2 * (kNumberWidth + Length(kSeparator));
constexpr std::size_t kAlphaLength = kNumberWidth + Length(kAlphaEnd);
constexpr std::size_t kRedLength = kNumberWidth + Length(kRedEnd);
constexpr std::size_t kGreenLength = kNumberWidth + Length(kGreenEnd);
constexpr std::size_t kBlueLength = kNumberWidth + Length(kBlueEnd);
static_assert(kMaxHeadLength == 15 && kMiddleLength == 22 && kAlphaLength == 15 &&
                  kRedLength == 13 && kGreenLength == 13 && kBlueLength == 9,
              "the pieces' lengths as the comments below give them");

struct PositionTrace {
    char head[16];  // "bits[31, 31] = " is 15 bytes
    std::uint8_t head_length;
    char middle[24];  // "\n(0.000000, 0.000000, " is 22 bytes
};

struct ChannelTrace {
    char as_alpha[16];  // "0.000000) = r: ", 15 bytes
    char as_red[16];    // "0.000000, g: ", 13 bytes
    char as_green[16];  // "0.000000, b: ", 13 bytes
    char as_blue[16];   // "0.000000\n", 9 bytes
};
static_assert(kMaxHeadLength <= sizeof PositionTrace::head &&
                  kMiddleLength <= sizeof PositionTrace::middle &&
                  kAlphaLength <= sizeof ChannelTrace::as_alpha &&
                  kRedLength <= sizeof ChannelTrace::as_red &&
                  kGreenLength <= sizeof ChannelTrace::as_green &&
                  kBlueLength <= sizeof ChannelTrace::as_blue,
              "every piece fits its room");

// The longest pixel trace (a pixel byte has at most three digits), with room for the
// whole copies that run past its end.
constexpr std::size_t kMaxPixelTrace = kMaxHeadLength + 3 + kMiddleLength + kAlphaLength +
                                       kRedLength + kGreenLength + kBlueLength;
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

// Copies a made piece whole and steps over its `length` bytes.
template <std::size_t N>
char* Copy(const char (&piece)[N], std::size_t length, char* out)
{
    std::memcpy(out, piece, N);
    return out + length;
}

PositionTrace MakePositionTrace(int x, int y)
{
    const NumberTable& numbers = Numbers();
    PositionTrace trace{};
    char* out = Put(kHeadStart, trace.head);
    out = std::to_chars(out, out + kPositionDigits, x).ptr;
    out = Put(kSeparator, out);
    out = std::to_chars(out, out + kPositionDigits, y).ptr;
    out = Put(kHeadEnd, out);
    trace.head_length = static_cast<std::uint8_t>(out - trace.head);
    out = Put(kMiddleStart, trace.middle);
    out = Put(numbers.Position(x), out);
    out = Put(kSeparator, out);
    out = Put(numbers.Position(y), out);
    Put(kSeparator, out);
    return trace;
}

// What each of the 1024 positions contributes to its point line and its trace.
struct PositionTable {
    std::array<PointPosition, kPointCount> points;
    std::array<PositionTrace, kPointCount> traces;
};

const PositionTable& Positions()
{
    static const PositionTable positions = [] {
        PositionTable made;
        const NumberTable& numbers = Numbers();
        for (int i = 0; i < kPointCount; ++i) {
            const int x = i % kIconSize, y = i / kIconSize;
            made.points[i].Set(numbers.Position(x), numbers.Position(y));
            made.traces[i] = MakePositionTrace(x, y);
        }
        return made;
    }();
    return positions;
}

ChannelTrace MakeChannelTrace(const PointNumber& number)
{
    ChannelTrace trace{};
    Put(kAlphaEnd, Put(number, trace.as_alpha));
    Put(kRedEnd, Put(number, trace.as_red));
    Put(kGreenEnd, Put(number, trace.as_green));
    Put(kBlueEnd, Put(number, trace.as_blue));
    return trace;
}

using ChannelTraces = std::array<ChannelTrace, 256>;

const ChannelTraces& Channels()
{
    static const ChannelTraces traces = [] {
        ChannelTraces made;
        for (int c = 0; c < 256; ++c)
            made[c] = MakeChannelTrace(Numbers().Channel(std::uint8_t(c)));
        return made;
    }();
    return traces;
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
    const PositionTable& positions = Positions();
    const ChannelTraces& channels = Channels();
    std::array<PointColour, 256> entries;
    for (int i = 0; i < 256; ++i) {
        const rgb_color& c = colours_8bit[i];
        entries[i].Set(numbers.Channel(c.alpha), numbers.Channel(c.red), numbers.Channel(c.green),
                       numbers.Channel(c.blue));
    }
    TraceStride(bits, bytes_per_row, trace);
    char row_trace[kIconSize * kMaxPixelTrace + kCopySlack];
    for (int y = 0; y < kIconSize; ++y) {
        char* out = row_trace;
        const PointColour* row_colours[kIconSize];
        for (int x = 0; x < kIconSize; ++x) {
            const std::uint32_t offset = static_cast<std::uint32_t>(bytes_per_row) * y + x;
            const std::uint8_t byte = bits[offset];
            const rgb_color& colour = colours_8bit[byte];
            const PositionTrace& position = positions.traces[kIconSize * y + x];
            out = Copy(position.head, position.head_length, out);
            std::memcpy(out, &kSmallInts[byte], sizeof(SmallInt));
            out += kSmallInts[byte].length;
            out = Copy(position.middle, kMiddleLength, out);
            out = Copy(channels[colour.alpha].as_alpha, kAlphaLength, out);
            out = Copy(channels[colour.red].as_red, kRedLength, out);
            out = Copy(channels[colour.green].as_green, kGreenLength, out);
            out = Copy(channels[colour.blue].as_blue, kBlueLength, out);
            row_colours[x] = &entries[byte];
        }
        // A row's trace goes out before its points, which the writer holds until it finishes.
        std::fwrite(row_trace, 1, static_cast<std::size_t>(out - row_trace), trace);
        writer.WritePoints(&positions.points[kIconSize * y], row_colours, kIconSize);
    }
    // So the trace is never behind the points.
    std::fflush(trace);
}
