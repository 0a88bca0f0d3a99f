// Tests of pictures mapped onto the palette as they show over the file manager's view:
// soft edges blended over its colour, hard edges as they always were.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/linux/icon/PaletteIcon.h"

namespace {

struct Rgba {
    guchar red, green, blue, alpha;
};

// A picture one row high of `pixels`.
GObjectPtr<GdkPixbuf> Row(const std::vector<Rgba>& pixels)
{
    GObjectPtr<GdkPixbuf> picture(
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, int(pixels.size()), 1));
    std::memcpy(gdk_pixbuf_get_pixels(picture.get()), pixels.data(), pixels.size() * 4);
    return picture;
}

// The entries of `picture`'s row as MapOntoPalette centres it (4 pixels wide: from x 14 of
// row 15), checking that every other point stays transparent.
std::vector<int> MappedRow(GdkPixbuf* picture, OpaqueColour background)
{
    MappedIcon icon;
    EXPECT_EQ(MapOntoPalette(picture, background, &icon), B_OK);
    std::vector<int> row;
    for (int i = 0; i < kIconSize * kIconSize; ++i) {
        if (i / kIconSize == 15 && i % kIconSize >= 14 && i % kIconSize < 18)
            row.push_back(icon[i]);
        else
            EXPECT_EQ(icon[i], kTransparentIndex) << "point " << i;
    }
    return row;
}

constexpr OpaqueColour kWhite = {255, 255, 255};
constexpr OpaqueColour kAdwaitaDark = {0x2d, 0x2d, 0x2d};

// Each pixel blended over the view, rounded, then its nearest entry: worked out by hand.
TEST(SoftEdges, BlendedOverTheViewAndTransparentWhereTheyPassForIt)
{
    const GObjectPtr<GdkPixbuf> soft = Row({
        {0, 0, 0, 128},        // white: 127.5 -> 127, grey 128 (236); dark: 22 -> grey 23
        {0, 0, 0, 40},         // white: 215 -> grey 213 (249); dark: 38 -> grey 36
        {255, 0, 0, 128},      // white: (255,127,127) -> (255,102,102) (195);
                               // dark: (150,22,22) -> (153,0,0) (109)
        {255, 255, 255, 200},  // white: white itself; dark: 210 -> grey 213 (249)
    });
    // Over white, grey 128 and grey 213 lie more than 32 from it; white is within.
    EXPECT_EQ(MappedRow(soft.get(), kWhite), (std::vector<int>{236, 249, 195, 0}));
    // Over #2d2d2d (45), greys 23 and 36 lie within 32 of it.
    EXPECT_EQ(MappedRow(soft.get(), kAdwaitaDark), (std::vector<int>{0, 0, 109, 249}));
}

// Entries as the rule for opaque and transparent pixels gives them, over any view.
TEST(SoftEdges, AHardEdgedPictureKeepsItsEntriesOverAnyView)
{
    const GObjectPtr<GdkPixbuf> hard = Row({
        {250, 130, 10, 255},   // (255,153,0): 1 + 36 * 5 + 6 * 3 = 199
        {100, 101, 99, 255},   // grey 101: 217 + 15 = 232
        {10, 200, 30, 0},      // transparent
        {255, 255, 255, 255},  // white, opaque even over white: 216
    });
    for (const OpaqueColour background : {kWhite, kAdwaitaDark, OpaqueColour{0, 0, 255}})
        EXPECT_EQ(MappedRow(hard.get(), background), (std::vector<int>{199, 232, 0, 216}));
}

}  // namespace
