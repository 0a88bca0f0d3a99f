// PointWriter.h: writes the exact lines of a point file to an open stream, in large blocks.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "point/NumberText.h"
#include "point/PointFormat.h"

// A point line's text in two pieces made beforehand, so that a line is two whole
// copies: the position ("#P", then fx and fy, each followed by a space) and the colour
// (fz, fr, fg and fb separated by spaces, then the line feed). Their makers are inline,
// so a piece is made in place: copying it out of a temporary just written in narrower
// stores would stall.
struct PointPosition {
    char text[32];  // kPositionLength bytes, then zeros

    void Set(const PointNumber& fx, const PointNumber& fy);
};

struct PointColour {
    char text[48];  // kColourLength bytes, then zeros

    void Set(const PointNumber& fz, const PointNumber& fr, const PointNumber& fg,
             const PointNumber& fb);
};

namespace point_line {

// A piece's length: the numbers it holds, each with the byte after it.
inline constexpr std::size_t kPositionLength = kPointStart.size() + 2 * (kNumberWidth + 1);
inline constexpr std::size_t kColourLength = 4 * (kNumberWidth + 1);
static_assert(kPositionLength + kColourLength ==
                  kPointStart.size() + kPointFields * (kNumberWidth + 1),
              "a point line is its two pieces");

// Writes `number` and then `after`; returns the end.
inline char* Put(const PointNumber& number, char after, char* out)
{
    std::memcpy(out, number.text, kNumberWidth);
    out[kNumberWidth] = after;
    return out + kNumberWidth + 1;
}

}  // namespace point_line

inline void PointPosition::Set(const PointNumber& fx, const PointNumber& fy)
{
    static_assert(point_line::kPositionLength <= sizeof text);
    *this = {};
    std::memcpy(text, kPointStart.data(), kPointStart.size());
    point_line::Put(fy, ' ', point_line::Put(fx, ' ', text + kPointStart.size()));
}

inline void PointColour::Set(const PointNumber& fz, const PointNumber& fr, const PointNumber& fg,
                             const PointNumber& fb)
{
    static_assert(point_line::kColourLength <= sizeof text);
    *this = {};
    using point_line::Put;
    Put(fb, '\n', Put(fg, ' ', Put(fr, ' ', Put(fz, ' ', text))));
}

class PointWriter {
public:
    explicit PointWriter(std::FILE* fp);
    ~PointWriter();
    PointWriter(const PointWriter&) = delete;
    PointWriter& operator=(const PointWriter&) = delete;

    // The two comment lines, then the count line, then one line per point, in that order.
    void WriteComments();
    void WriteCount();
    // Point lines, in order: for each i, that of the six values in positions[i] and
    // *colours[i].
    void WritePoints(const PointPosition* positions, const PointColour* const* colours,
                     std::size_t count);

    // Hands every buffered line to the stream and flushes it. False when any write on
    // the stream has failed, so the caller can refuse to call a short file complete.
    bool Finish();

private:
    // A header line and its line feed; never larger than the buffer (see kMaxPointLineLength).
    void AppendLine(std::string_view line);
    void Drain();

    // A whole file of 1024 points fits, so a conversion costs one write.
    static constexpr std::size_t kBufferSize = 64 * 1024;

    std::FILE* fp_;
    std::size_t used_ = 0;
    char buffer_[kBufferSize];
};
