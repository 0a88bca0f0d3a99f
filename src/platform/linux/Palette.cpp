// Palette.cpp: the fixed system palette and the nearest-colour mapping onto it.
//
// Entry 0 is transparent black. Entries 1 to 216 are the 6 x 6 x 6 cube of the levels
// 0, 51, 102, 153, 204 and 255, at 1 + 36 r + 6 g + b. Entries 217 to 255 are 39 greys,
// (k + 0.5) * 255 / 39 rounded half up for k = 0 to 38, none of them a cube grey.
#include "platform/linux/Palette.h"

#include <array>

namespace {

constexpr int kCubeLevels = 6;
// Five steps of 51 make exactly 255, so the top level is full intensity.
constexpr int kCubeStep = 51;
// 1 + 216 = 217: the greys follow the transparent entry and the cube. The index arithmetic below
// relies on this order of the table.
constexpr int kFirstGrey = 1 + kCubeLevels * kCubeLevels * kCubeLevels;

// Written out, so that every user and every test sees the same palette.
constexpr color_map kSystemColors = {{
    {0, 0, 0, 0}, {0, 0, 0, 255}, {0, 0, 51, 255}, {0, 0, 102, 255},  // 0
    {0, 0, 153, 255}, {0, 0, 204, 255}, {0, 0, 255, 255}, {0, 51, 0, 255},  // 4
    {0, 51, 51, 255}, {0, 51, 102, 255}, {0, 51, 153, 255}, {0, 51, 204, 255},  // 8
    {0, 51, 255, 255}, {0, 102, 0, 255}, {0, 102, 51, 255}, {0, 102, 102, 255},  // 12
    {0, 102, 153, 255}, {0, 102, 204, 255}, {0, 102, 255, 255}, {0, 153, 0, 255},  // 16
    {0, 153, 51, 255}, {0, 153, 102, 255}, {0, 153, 153, 255}, {0, 153, 204, 255},  // 20
    {0, 153, 255, 255}, {0, 204, 0, 255}, {0, 204, 51, 255}, {0, 204, 102, 255},  // 24
    {0, 204, 153, 255}, {0, 204, 204, 255}, {0, 204, 255, 255}, {0, 255, 0, 255},  // 28
    {0, 255, 51, 255}, {0, 255, 102, 255}, {0, 255, 153, 255}, {0, 255, 204, 255},  // 32
    {0, 255, 255, 255}, {51, 0, 0, 255}, {51, 0, 51, 255}, {51, 0, 102, 255},  // 36
    {51, 0, 153, 255}, {51, 0, 204, 255}, {51, 0, 255, 255}, {51, 51, 0, 255},  // 40
    {51, 51, 51, 255}, {51, 51, 102, 255}, {51, 51, 153, 255}, {51, 51, 204, 255},  // 44
    {51, 51, 255, 255}, {51, 102, 0, 255}, {51, 102, 51, 255}, {51, 102, 102, 255},  // 48
    {51, 102, 153, 255}, {51, 102, 204, 255}, {51, 102, 255, 255}, {51, 153, 0, 255},  // 52
    {51, 153, 51, 255}, {51, 153, 102, 255}, {51, 153, 153, 255}, {51, 153, 204, 255},  // 56
    {51, 153, 255, 255}, {51, 204, 0, 255}, {51, 204, 51, 255}, {51, 204, 102, 255},  // 60
    {51, 204, 153, 255}, {51, 204, 204, 255}, {51, 204, 255, 255}, {51, 255, 0, 255},  // 64
    {51, 255, 51, 255}, {51, 255, 102, 255}, {51, 255, 153, 255}, {51, 255, 204, 255},  // 68
    {51, 255, 255, 255}, {102, 0, 0, 255}, {102, 0, 51, 255}, {102, 0, 102, 255},  // 72
    {102, 0, 153, 255}, {102, 0, 204, 255}, {102, 0, 255, 255}, {102, 51, 0, 255},  // 76
    {102, 51, 51, 255}, {102, 51, 102, 255}, {102, 51, 153, 255}, {102, 51, 204, 255},  // 80
    {102, 51, 255, 255}, {102, 102, 0, 255}, {102, 102, 51, 255}, {102, 102, 102, 255},  // 84
    {102, 102, 153, 255}, {102, 102, 204, 255}, {102, 102, 255, 255}, {102, 153, 0, 255},  // 88
    {102, 153, 51, 255}, {102, 153, 102, 255}, {102, 153, 153, 255}, {102, 153, 204, 255},  // 92
    {102, 153, 255, 255}, {102, 204, 0, 255}, {102, 204, 51, 255}, {102, 204, 102, 255},  // 96
    {102, 204, 153, 255}, {102, 204, 204, 255}, {102, 204, 255, 255}, {102, 255, 0, 255},  // 100
    {102, 255, 51, 255}, {102, 255, 102, 255}, {102, 255, 153, 255}, {102, 255, 204, 255},  // 104
    {102, 255, 255, 255}, {153, 0, 0, 255}, {153, 0, 51, 255}, {153, 0, 102, 255},  // 108
    {153, 0, 153, 255}, {153, 0, 204, 255}, {153, 0, 255, 255}, {153, 51, 0, 255},  // 112
    {153, 51, 51, 255}, {153, 51, 102, 255}, {153, 51, 153, 255}, {153, 51, 204, 255},  // 116
    {153, 51, 255, 255}, {153, 102, 0, 255}, {153, 102, 51, 255}, {153, 102, 102, 255},  // 120
    {153, 102, 153, 255}, {153, 102, 204, 255}, {153, 102, 255, 255}, {153, 153, 0, 255},  // 124
    {153, 153, 51, 255}, {153, 153, 102, 255}, {153, 153, 153, 255}, {153, 153, 204, 255},  // 128
    {153, 153, 255, 255}, {153, 204, 0, 255}, {153, 204, 51, 255}, {153, 204, 102, 255},  // 132
    {153, 204, 153, 255}, {153, 204, 204, 255}, {153, 204, 255, 255}, {153, 255, 0, 255},  // 136
    {153, 255, 51, 255}, {153, 255, 102, 255}, {153, 255, 153, 255}, {153, 255, 204, 255},  // 140
    {153, 255, 255, 255}, {204, 0, 0, 255}, {204, 0, 51, 255}, {204, 0, 102, 255},  // 144
    {204, 0, 153, 255}, {204, 0, 204, 255}, {204, 0, 255, 255}, {204, 51, 0, 255},  // 148
    {204, 51, 51, 255}, {204, 51, 102, 255}, {204, 51, 153, 255}, {204, 51, 204, 255},  // 152
    {204, 51, 255, 255}, {204, 102, 0, 255}, {204, 102, 51, 255}, {204, 102, 102, 255},  // 156
    {204, 102, 153, 255}, {204, 102, 204, 255}, {204, 102, 255, 255}, {204, 153, 0, 255},  // 160
    {204, 153, 51, 255}, {204, 153, 102, 255}, {204, 153, 153, 255}, {204, 153, 204, 255},  // 164
    {204, 153, 255, 255}, {204, 204, 0, 255}, {204, 204, 51, 255}, {204, 204, 102, 255},  // 168
    {204, 204, 153, 255}, {204, 204, 204, 255}, {204, 204, 255, 255}, {204, 255, 0, 255},  // 172
    {204, 255, 51, 255}, {204, 255, 102, 255}, {204, 255, 153, 255}, {204, 255, 204, 255},  // 176
    {204, 255, 255, 255}, {255, 0, 0, 255}, {255, 0, 51, 255}, {255, 0, 102, 255},  // 180
    {255, 0, 153, 255}, {255, 0, 204, 255}, {255, 0, 255, 255}, {255, 51, 0, 255},  // 184
    {255, 51, 51, 255}, {255, 51, 102, 255}, {255, 51, 153, 255}, {255, 51, 204, 255},  // 188
    {255, 51, 255, 255}, {255, 102, 0, 255}, {255, 102, 51, 255}, {255, 102, 102, 255},  // 192
    {255, 102, 153, 255}, {255, 102, 204, 255}, {255, 102, 255, 255}, {255, 153, 0, 255},  // 196
    {255, 153, 51, 255}, {255, 153, 102, 255}, {255, 153, 153, 255}, {255, 153, 204, 255},  // 200
    {255, 153, 255, 255}, {255, 204, 0, 255}, {255, 204, 51, 255}, {255, 204, 102, 255},  // 204
    {255, 204, 153, 255}, {255, 204, 204, 255}, {255, 204, 255, 255}, {255, 255, 0, 255},  // 208
    {255, 255, 51, 255}, {255, 255, 102, 255}, {255, 255, 153, 255}, {255, 255, 204, 255},  // 212
    {255, 255, 255, 255}, {3, 3, 3, 255}, {10, 10, 10, 255}, {16, 16, 16, 255},  // 216
    {23, 23, 23, 255}, {29, 29, 29, 255}, {36, 36, 36, 255}, {43, 43, 43, 255},  // 220
    {49, 49, 49, 255}, {56, 56, 56, 255}, {62, 62, 62, 255}, {69, 69, 69, 255},  // 224
    {75, 75, 75, 255}, {82, 82, 82, 255}, {88, 88, 88, 255}, {95, 95, 95, 255},  // 228
    {101, 101, 101, 255}, {108, 108, 108, 255}, {114, 114, 114, 255}, {121, 121, 121, 255},  // 232
    {128, 128, 128, 255}, {134, 134, 134, 255}, {141, 141, 141, 255}, {147, 147, 147, 255},  // 236
    {154, 154, 154, 255}, {160, 160, 160, 255}, {167, 167, 167, 255}, {173, 173, 173, 255},  // 240
    {180, 180, 180, 255}, {186, 186, 186, 255}, {193, 193, 193, 255}, {199, 199, 199, 255},  // 244
    {206, 206, 206, 255}, {213, 213, 213, 255}, {219, 219, 219, 255}, {226, 226, 226, 255},  // 248
    {232, 232, 232, 255}, {239, 239, 239, 255}, {245, 245, 245, 255}, {252, 252, 252, 255},  // 252
}};

// 256 - 217 = 39, which fills the table to its last entry and keeps any index within a uint8.
constexpr int kGreys = 256 - kFirstGrey;
// The largest sum of a colour's three channels.
constexpr int kMaxChannelSum = 3 * 255;

constexpr int Square(int value)
{
    return value * value;
}

// The cube is a grid, so its nearest entry is the nearest level in each channel.
int NearestLevel(int channel)
{
    // Half a step is added before the division: 25 gives 50 / 51 = 0 and 26 gives 51 / 51 = 1. The
    // step is odd, so no channel value lies midway between two levels. 255 gives 280 / 51 = 5, the
    // last level.
    return (channel + kCubeStep / 2) / kCubeStep;
}

// A colour's squared distance to the grey v is r² + g² + b² - 2 v (r + g + b) + 3 v²: of
// the greys, only the sum of the channels tells which is nearest. This table holds, for
// each sum, the nearest grey's offset from kFirstGrey (the lowest among equals).
constexpr auto kNearestGreyBySum = [] {
    // One slot for each sum from 0 to 765, so three 8-bit channels added together can index it
    // without a check.
    std::array<uint8, kMaxChannelSum + 1> table{};
    for (int sum = 0; sum <= kMaxChannelSum; ++sum) {
        int best_rest = 0;
        for (int k = 0; k < kGreys; ++k) {
            // A grey's three channels are equal, so red stands for them all.
            const int grey = kSystemColors.color_list[kFirstGrey + k].red;
            // The part of the distance that depends on the grey; r² + g² + b² is the same for all
            // of them and is left out. The result may be negative: for the sum 30, grey 10 gives
            // 300 - 600 = -300, below grey 3 with -153 and grey 16 with -192.
            const int rest = 3 * Square(grey) - 2 * grey * sum;
            // The first grey is taken whatever its value, since for the sum 0 it gives 27, which
            // is not below the starting 0. After that only a smaller value wins: at the sum 39
            // greys 10 and 16 both give -480, and 10 stays.
            if (k == 0 || rest < best_rest) {
                table[sum] = uint8(k);
                best_rest = rest;
            }
        }
    }
    return table;
}();

}  // namespace

// The table is static and constant: the pointer stays good for the whole run, and the caller has
// nothing to free.
const color_map* system_colors()
{
    return &kSystemColors;
}

// Compares the two best candidates, one from the cube and one from the greys, instead of searching
// 255 entries. Entry 0 is never a result, as both formulas start at 1 or above. For (10, 10, 10)
// the cube offers black at a distance of 300 and the greys offer 10 at 0, so the index is 218.
uint8 NearestOpaqueIndex(uint8 red, uint8 green, uint8 blue)
{
    const int r = NearestLevel(red), g = NearestLevel(green), b = NearestLevel(blue);
    // Squared distances are enough to compare, and they keep the arithmetic in whole numbers.
    const int cube_distance = Square(red - r * kCubeStep) + Square(green - g * kCubeStep) +
                              Square(blue - b * kCubeStep);
    // A grey wins only when strictly nearer: the cube's entries come first.
    const int grey_index = kFirstGrey + kNearestGreyBySum[red + green + blue];
    // The table gives only the nearest grey; its actual distance still has to be measured against
    // the cube's. (50, 50, 50) is 3 from grey 49 and 3 from the cube's 51, and so gets the cube
    // entry, 44.
    const int grey = kSystemColors.color_list[grey_index].red;
    if (Square(red - grey) + Square(green - grey) + Square(blue - grey) < cube_distance)
        return uint8(grey_index);
    // The inverse of the cube's layout, blue running fastest: pure red has the levels 5, 0, 0 and
    // gets 1 + 180 = 181.
    return uint8(1 + 36 * r + 6 * g + b);
}

// For output with no known background: alpha is cut at the middle, so 127 is transparent and 128
// opaque, and the colour is not blended.
uint8 PaletteIndex(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    return alpha < 128 ? kTransparentIndex : NearestOpaqueIndex(red, green, blue);
}

// For output that will be seen on `background`: a partly transparent pixel is blended with it
// first and then mapped. The result is transparent where the background showing through would look
// nearly the same.
uint8 PaletteIndexOver(uint8 red, uint8 green, uint8 blue, uint8 alpha, OpaqueColour background)
{
    if (alpha == 0)
        return kTransparentIndex;
    // Returned before the likeness test below, so an opaque pixel stays opaque even in the
    // background's own colour.
    if (alpha == 255)
        return NearestOpaqueIndex(red, green, blue);
    // Rounded to the nearest, as the file managers' drawing (cairo's "over") does.
    const auto blended = [alpha](int colour, int behind) {
        // Adding 127 rounds instead of cutting off: 10 at alpha 100 over 0 is 1000 / 255, about
        // 3.9, and gives 1127 / 255 = 4. The largest case, 65152 / 255, is still 255 and fits a
        // uint8.
        return uint8((colour * alpha + behind * (255 - alpha) + 127) / 255);
    };
    const uint8 index = NearestOpaqueIndex(blended(red, background.red),
                                           blended(green, background.green),
                                           blended(blue, background.blue));
    // The palette entry is compared and not the blended colour, because the entry is what would be
    // seen.
    const rgb_color& shown = kSystemColors.color_list[index];
    const auto near = [](int entry, int behind) {
        return entry - behind <= kBackgroundLikeness && behind - entry <= kBackgroundLikeness;
    };
    // All three channels must be near; a difference in one alone keeps the pixel.
    if (near(shown.red, background.red) && near(shown.green, background.green) &&
        near(shown.blue, background.blue))
        return kTransparentIndex;
    return index;
}
