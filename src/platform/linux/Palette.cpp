// Palette.cpp: the fixed system palette and the nearest-colour mapping onto it.
//
// Entry 0 is transparent black. Entries 1 to 216 are the 6 x 6 x 6 cube of the levels
// 0, 51, 102, 153, 204 and 255, at 1 + 36 r + 6 g + b. Entries 217 to 255 are 39 greys,
// (k + 0.5) * 255 / 39 rounded half up for k = 0 to 38 (3, 10, 16, ... 252), none a cube grey.
#include "platform/linux/Palette.h"

namespace {

constexpr int kCubeLevels = 6;
constexpr int kCubeStep = 51;
constexpr int kFirstGrey = 1 + kCubeLevels * kCubeLevels * kCubeLevels;
constexpr int kGreys = 256 - kFirstGrey;

static_assert(kGreys == 39);

constexpr uint8 GreyLevel(int k)
{
    return uint8(((2 * k + 1) * 255 + kGreys) / (2 * kGreys));  // rounded (k + 0.5) * 255 / 39
}

constexpr color_map MakeSystemColors()
{
    color_map map{};
    map.color_list[kTransparentIndex] = {0, 0, 0, 0};
    for (int r = 0; r < kCubeLevels; ++r)
        for (int g = 0; g < kCubeLevels; ++g)
            for (int b = 0; b < kCubeLevels; ++b)
                map.color_list[1 + 36 * r + 6 * g + b] = {uint8(r * kCubeStep), uint8(g * kCubeStep),
                                                          uint8(b * kCubeStep), 255};
    for (int k = 0; k < kGreys; ++k)
        map.color_list[kFirstGrey + k] = {GreyLevel(k), GreyLevel(k), GreyLevel(k), 255};
    return map;
}

constexpr color_map kSystemColors = MakeSystemColors();

int Square(int value)
{
    return value * value;
}

// The cube is a grid, so its nearest entry is the nearest level in each channel.
int NearestLevel(int channel)
{
    return (channel + kCubeStep / 2) / kCubeStep;
}

}  // namespace

const color_map* system_colors()
{
    return &kSystemColors;
}

uint8 NearestOpaqueIndex(uint8 red, uint8 green, uint8 blue)
{
    const int r = NearestLevel(red), g = NearestLevel(green), b = NearestLevel(blue);
    int best = 1 + 36 * r + 6 * g + b;
    int best_distance = Square(red - r * kCubeStep) + Square(green - g * kCubeStep) +
                        Square(blue - b * kCubeStep);
    for (int index = kFirstGrey; index < 256; ++index) {
        const int grey = kSystemColors.color_list[index].red;
        const int distance = Square(red - grey) + Square(green - grey) + Square(blue - grey);
        if (distance < best_distance) {
            best = index;
            best_distance = distance;
        }
    }
    return uint8(best);
}

uint8 PaletteIndex(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    return alpha < 128 ? kTransparentIndex : NearestOpaqueIndex(red, green, blue);
}
