// PointFileReader.h: reads a point file from untrusted bytes, accepting only what quessel writes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "point/PointWriter.h"

// A value of a point file in millionths: its "%f" text without the point, 0 to 1000000.
inline constexpr std::uint32_t kMillionths = 1000000;

struct Point {
    std::uint32_t x, y, z, red, green, blue;  // each in millionths
};

using PointCloud = std::array<Point, kPointCount>;

// A valid file is under 60,000 bytes (with CRLF line ends); anything past this bound
// is refused without being read.
inline constexpr std::size_t kMaxPointFileSize = 64 * 1024;

// Why a file was refused: the line at fault (0 for the file as a whole) and the reason.
// `reason` is null when the file was read.
struct PointFileError {
    std::size_t line = 0;
    const char* reason = nullptr;

    explicit operator bool() const { return reason != nullptr; }
    // One line: "line 7: <reason>", or the reason alone.
    std::string Describe() const;
};

// Parses `bytes` as a point file into `points`: the two comment lines (the second with
// any plain address), "#N1024", then 1024 "#P" lines of six numbers, each "0.dddddd" or
// "1.000000" exactly as "%f" writes them. Lines end in LF or CRLF; the last may lack
// its end (or its LF alone). Anything else is refused; `points` is then unspecified.
PointFileError ReadPointFile(std::string_view bytes, PointCloud& points);

// A colour value in millionths as a byte, 0 to 255, rounded to nearest (half up).
inline std::uint8_t ChannelByte(std::uint32_t millionths)
{
    return std::uint8_t((std::uint64_t(millionths) * 255 + kMillionths / 2) / kMillionths);
}
