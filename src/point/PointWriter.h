// PointWriter.h: writes the exact lines of a point file to an open stream, in large blocks.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "point/NumberText.h"

inline constexpr int kPointCount = 1024;

class PointWriter {
public:
    explicit PointWriter(std::FILE* fp);
    ~PointWriter();
    PointWriter(const PointWriter&) = delete;
    PointWriter& operator=(const PointWriter&) = delete;

    // The two comment lines, then the count line, then one line per point, in that order.
    void WriteComments();
    void WriteCount();
    void WritePoint(const PointNumber& fx, const PointNumber& fy, const PointNumber& fz,
                    const PointNumber& fr, const PointNumber& fg, const PointNumber& fb)
    {
        if (sizeof buffer_ - used_ < kPointLine)
            Drain();
        char* out = buffer_ + used_;
        std::memcpy(out, "#P", 2);
        PutNumber(fx, ' ', out + 2);
        PutNumber(fy, ' ', out + 11);
        PutNumber(fz, ' ', out + 20);
        PutNumber(fr, ' ', out + 29);
        PutNumber(fg, ' ', out + 38);
        PutNumber(fb, '\n', out + 47);
        used_ += kPointLine;
    }

    // Hands every buffered line to the stream and flushes it. False when any write on
    // the stream has failed, so the caller can refuse to call a short file complete.
    bool Finish();

private:
    // "#P", then six numbers, each followed by a space or, for the last, the line feed.
    static constexpr std::size_t kPointLine = 2 + 6 * (kNumberWidth + 1);

    static void PutNumber(const PointNumber& number, char after, char* out)
    {
        std::memcpy(out, number.text, kNumberWidth);
        out[kNumberWidth] = after;
    }
    void Append(const char* text, std::size_t size);
    void Drain();

    std::FILE* fp_;
    std::size_t used_ = 0;
    // A whole file of 1024 points fits, so a conversion costs one write.
    char buffer_[64 * 1024];
};
