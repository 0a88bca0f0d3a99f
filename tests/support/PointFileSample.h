// PointFileSample.h: point files as quessel writes them, of small made-up icons, for tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "point/Color.h"
#include "support/Reference.h"

// 32 x 32 palette indices in raster order.
using SampleIcon = std::array<std::uint8_t, 32 * 32>;

// Entry 0 is transparent black; every other entry i is opaque, in a colour of its own.
inline const rgb_color* SamplePalette()
{
    static const auto palette = [] {
        std::array<rgb_color, 256> colours{};
        for (int i = 1; i < 256; ++i)
            colours[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7), 255};
        return colours;
    }();
    return palette.data();
}

// An icon of one opaque rectangle of entry `index`, columns [left, right) and rows
// [top, bottom), on transparent.
inline SampleIcon RectangleIcon(int left, int top, int right, int bottom, std::uint8_t index)
{
    SampleIcon icon{};
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column)
            icon[row * 32 + column] = index;
    return icon;
}

// An icon with an L of two colours, so a mirrored or shifted picture shows.
inline SampleIcon LIcon()
{
    SampleIcon icon = RectangleIcon(6, 3, 12, 29, 40);
    for (int row = 23; row < 29; ++row)
        for (int column = 12; column < 27; ++column)
            icon[row * 32 + column] = 170;
    return icon;
}

// The point file quessel writes for `icon` over the sample palette.
inline std::string SamplePointFile(const SampleIcon& icon)
{
    return ReferenceConversion(icon.data(), 32, SamplePalette()).file;
}

// The text with every line feed turned into CRLF.
inline std::string WithCrlf(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}
