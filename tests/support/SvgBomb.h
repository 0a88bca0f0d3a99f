// SvgBomb.h: a small SVG (1.7 KB) whose drawing never ends in any time a test waits: six
// levels of ten <use> each, a million uses of a square drawn through a blur filter. A use
// costs about 0.4 ms at 32 px on an ordinary machine (2 ms at 128 px), some six minutes in
// all: a machine a hundred times as fast would still take longer than the two seconds a
// drawing may take.
#pragma once

#include <string>

inline std::string SvgBomb()
{
    std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
        " width='32' height='32'><defs>"
        "<filter id='f' x='-10' y='-10' width='20' height='20'><feGaussianBlur stdDeviation='4'/></filter>"
        "<g id='a0'><rect width='32' height='32' fill='#ff0000' filter='url(#f)'/></g>";
    for (int level = 1; level <= 6; ++level) {
        svg += "<g id='a" + std::to_string(level) + "'>";
        for (int use = 0; use < 10; ++use)
            svg += "<use xlink:href='#a" + std::to_string(level - 1) + "'/>";
        svg += "</g>";
    }
    return svg + "</defs><use xlink:href='#a6'/></svg>\n";
}
