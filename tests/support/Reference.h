// Reference.h: the point file and trace of an icon, made the slow and obvious way with
// snprintf in the C locale, as the oracle the fast writer is held to.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "point/Color.h"
#include "QuesselConfig.h"

// Builds the expected file and trace together in one pass over 32 x 32 palette indices, row by
// row, so point k is column k % 32 of row k / 32. Lines() cuts such text up for comparison.
struct ReferenceOutput {
    std::string file;
    std::string trace;
};

inline std::string Printf(const char* format, auto... values)
{
    // A line must fit in 511 characters, as snprintf returns the full length even when it cuts the
    // text.
    char line[512];
    const int size = std::snprintf(line, sizeof line, format, values...);
    return std::string(line, static_cast<std::size_t>(size));
}

inline ReferenceOutput ReferenceConversion(const std::uint8_t* bits, int bytes_per_row,
                                           const rgb_color* palette)
{
    ReferenceOutput out;
    out.file = "; trelvix object, written by quessel\n"
               "; Courtesy of Kestrune (" QUESSEL_CONTACT ")\n"
               "#N1024\n";
    // The trace starts with the address of the pixels, so traces agree only for a buffer at the
    // same address.
    out.trace = Printf("bits = %08" PRIxPTR ", bpr = %d\n",
                       reinterpret_cast<std::uintptr_t>(bits), bytes_per_row);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const std::uint8_t byte = bits[bytes_per_row * y + x];
            const rgb_color c = palette[byte];
            // Alpha comes before red. Rounding to float settles the last digit: 80 / 255 is
            // 0.31372549 as a double and would print 0.313725, but the nearest float lies just
            // above 0.3137255 and prints 0.313726.
            const double v[6] = {float(x / 31.0),       float(y / 31.0),
                                 float(c.alpha / 255.0), float(c.red / 255.0),
                                 float(c.green / 255.0), float(c.blue / 255.0)};
            out.trace += Printf("bits[%d, %d] = %d\n", x, y, byte);
            out.trace += Printf("(%f, %f, %f) = r: %f, g: %f, b: %f\n", v[0], v[1], v[2], v[3],
                                v[4], v[5]);
            out.file += Printf("#P%f %f %f %f %f %f\n", v[0], v[1], v[2], v[3], v[4], v[5]);
        }
    }
    return out;
}

// Lines of a text, without their line feeds.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // Keeps an unfinished last line; a final line feed adds no empty one.
    if (start != text.size())
        lines.push_back(text.substr(start));
    return lines;
}
