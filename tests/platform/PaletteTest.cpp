// Tests of the system palette and the mapping of pixels onto it.
#include "platform/linux/Palette.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

// Checks the 256-entry colour table behind system_colors() and the functions that turn a pixel
// into an index of it. The first two tests fix the table itself: entry 0 is transparent, 1 to 216
// form a colour cube and 217 to 255 a ramp of greys. The later ones rely on that layout, writing
// expected indices as cube or ramp arithmetic. Hand-worked cases cover alpha, ties and blending,
// and a brute-force search over the same table then serves as the reference for
// NearestOpaqueIndex.
TEST(Palette, OneTransparentEntryAndDistinctOpaqueOnes)
{
    const rgb_color* list = system_colors()->color_list;
    EXPECT_EQ(std::make_tuple(list[0].red, list[0].green, list[0].blue, list[0].alpha),
              std::make_tuple(0, 0, 0, 0));
    std::set<std::tuple<int, int, int>> colours;
    // Starts at 1 because entry 0 has the same red, green and blue as opaque black and differs
    // only in alpha.
    for (int i = 1; i < 256; ++i) {
        EXPECT_EQ(list[i].alpha, 255) << "entry " << i;
        colours.insert({list[i].red, list[i].green, list[i].blue});
    }
    // A set drops duplicates, so a size of 255 proves that no colour occurs twice. A repeated
    // colour would waste an index, as ties go to the lower one.
    EXPECT_EQ(colours.size(), 255u);
}

TEST(Palette, LaidOutAsDocumented)
{
    const rgb_color* list = system_colors()->color_list;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                // Blue varies fastest and red slowest: r = 5, g = 3, b = 0 gives 1 + 180 + 18 =
                // 199, the colour (255, 153, 0).
                const rgb_color& c = list[1 + 36 * r + 6 * g + b];
                EXPECT_EQ(std::make_tuple(c.red, c.green, c.blue),
                          std::make_tuple(51 * r, 51 * g, 51 * b));
            }
    // The ramp fills the rest of the table, 217 + 38 being 255. Its greys run from 3 to 252, since
    // black and white are already in the cube.
    for (int k = 0; k < 39; ++k) {
        const rgb_color& c = list[217 + k];
        const int grey = ((2 * k + 1) * 255 + 39) / 78;  // (k + 0.5) * 255 / 39, half up
        EXPECT_EQ(std::make_tuple(c.red, c.green, c.blue), std::make_tuple(grey, grey, grey));
    }
}

TEST(Palette, PixelsMapToTheNearestEntry)
{
    // Distance is the sum of squared channel differences. For (100, 101, 99), ramp grey 101 scores
    // 1 + 0 + 4 = 5 and cube grey 102 scores 4 + 1 + 9 = 14, so the ramp wins.
    const struct {
        const char* what;
        uint8 r, g, b, a;
        uint8 index;
    } cases[] = {
        {"alpha 127 is transparent", 255, 255, 255, 127, 0},
        {"alpha 0 is transparent", 10, 200, 30, 0, 0},
        {"alpha 128 is opaque", 255, 255, 255, 128, 216},
        {"opaque black", 0, 0, 0, 255, 1},
        {"pure red", 255, 0, 0, 255, 1 + 36 * 5},
        {"pure green", 0, 255, 0, 255, 1 + 6 * 5},
        {"pure blue", 0, 0, 255, 255, 1 + 5},
        {"near-grey takes the ramp", 100, 101, 99, 255, 217 + 15},  // grey 101
        {"exact cube grey stays in the cube", 102, 102, 102, 255, 1 + 36 * 2 + 6 * 2 + 2},
        {"dark grey", 5, 5, 5, 255, 217},  // grey 3
        {"orange to the cube", 250, 130, 10, 255, 1 + 36 * 5 + 6 * 3 + 0},
        // Ties go to the lower index: cube grey 51 and ramp grey 49 are both 3 away.
        {"tie of the cube and the ramp at 50", 50, 50, 50, 255, 1 + 36 * 1 + 6 * 1 + 1},
        {"tie of the cube and the ramp at 105", 105, 105, 105, 255, 1 + 36 * 2 + 6 * 2 + 2},
        {"tie of the cube and the ramp at 150", 150, 150, 150, 255, 1 + 36 * 3 + 6 * 3 + 3},
        {"tie of the cube and the ramp at 205", 205, 205, 205, 255, 1 + 36 * 4 + 6 * 4 + 4},
        {"tie of greys 10 and 16", 13, 13, 13, 255, 217 + 1},
        {"tie of greys 239 and 245", 242, 242, 242, 255, 217 + 36},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaletteIndex(c.r, c.g, c.b, c.a), c.index) << c.what;
}

TEST(Palette, PartlyTransparentPixelsAreBlendedOverTheBackground)
{
    constexpr OpaqueColour white = {255, 255, 255}, dark = {45, 45, 45};
    // Alpha here weights a blend instead of being cut at 128, so a pixel of alpha 40 can still
    // show. Index 0 is also expected when the blend lands close to the background, but an opaque
    // pixel keeps its own entry even when it equals the background.
    const struct {
        const char* what;
        uint8 r, g, b, a;
        OpaqueColour background;
        uint8 index;
    } cases[] = {
        {"opaque, as ever", 250, 130, 10, 255, dark, 1 + 36 * 5 + 6 * 3},
        {"opaque white over white stays", 255, 255, 255, 255, white, 216},
        {"alpha 0, as ever", 10, 200, 30, 0, white, 0},
        // (0 * 20 + 255 * 235 + 127) / 255 = 235: grey 232, 23 from white.
        {"faint black over white passes for it", 0, 0, 0, 20, white, 0},
        // 215: grey 213 (217 + 32), 42 from white.
        {"alpha 40 over white shows", 0, 0, 0, 40, white, 217 + 32},
        // (255 * 20 + 45 * 235 + 127) / 255 = 61: grey 62, 17 from 45.
        {"faint white over dark passes for it", 255, 255, 255, 20, dark, 0},
        // 150: cube grey 153 and ramp grey 147 both 3 away; the cube's comes first.
        {"half white over dark", 255, 255, 255, 128, dark, 1 + 36 * 3 + 6 * 3 + 3},
        // (127, 127, 27): (102, 102, 51), 57 from 45 in red.
        {"yellow over dark", 255, 255, 0, 100, dark, 1 + 36 * 2 + 6 * 2 + 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaletteIndexOver(c.r, c.g, c.b, c.a, c.background), c.index) << c.what;
}

// The nearest entry by trying every opaque one in turn, the lowest index among equals.
uint8 NearestBySearch(int red, int green, int blue)
{
    const rgb_color* list = system_colors()->color_list;
    int best = 1;
    // Larger than any possible distance, which is at most 3 * 255 * 255 = 195075, so entry 1 is
    // always taken first.
    int best_distance = 1 << 30;
    for (int i = 1; i < 256; ++i) {
        const int dr = red - list[i].red, dg = green - list[i].green, db = blue - list[i].blue;
        const int distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the earlier entry on a tie; with <= the highest index would
        // win and the tie cases would disagree.
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return uint8(best);
}

// Every colour near the grey axis, where the cube and the greys compete and ties fall,
// and a lattice over the whole cube of colours: the mapping agrees with the full search.
TEST(Palette, MappingAgreesWithTryingEveryEntry)
{
    const auto check = [](int r, int g, int b) {
        // A failed ASSERT_EQ returns from the lambda only, so the loops go on and report each
        // further mismatch.
        ASSERT_EQ(NearestOpaqueIndex(uint8(r), uint8(g), uint8(b)), NearestBySearch(r, g, b))
            << "colour " << r << ", " << g << ", " << b;
    };
    constexpr int kNear = 4;
    for (int grey = 0; grey < 256; ++grey)
        for (int dg = -kNear; dg <= kNear; ++dg)
            for (int db = -kNear; db <= kNear; ++db)
                if (grey + dg >= 0 && grey + dg < 256 && grey + db >= 0 && grey + db < 256)
                    check(grey, grey + dg, grey + db);
    // The steps of 3, 5 and 7 keep this to about 165,000 colours, each compared with 255 entries.
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 7)
                check(r, g, b);
}

TEST(Palette, EveryEntryMapsToItself)
{
    const rgb_color* list = system_colors()->color_list;
    // Holds only because the opaque colours are distinct. Entry 0 is left out: its channels are
    // those of black, which maps to 1.
    for (int i = 1; i < 256; ++i)
        EXPECT_EQ(NearestOpaqueIndex(list[i].red, list[i].green, list[i].blue), i);
}

}  // namespace
