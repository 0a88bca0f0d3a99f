// Tests of the shadow and emblem KDE's file manager draws, against its own screenshots
// (Dolphin 22.12 at 32 px, over its white view).
#include "platform/linux/icon/DolphinDrawing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

struct Rgba {
    int r, g, b, a;
};

GObjectPtr<GdkPixbuf> Filled(int width, int height, guint32 rgba)
{
    GObjectPtr<GdkPixbuf> picture(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height));
    gdk_pixbuf_fill(picture.get(), rgba);
    return picture;
}

Rgba At(GdkPixbuf* picture, int x, int y)
{
    const guchar* p = gdk_pixbuf_read_pixels(picture) +
                      gdk_pixbuf_get_rowstride(picture) * y + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

// The grey a pixel shows over the white view: its colour's red channel blended onto white.
int OverWhite(GdkPixbuf* picture, int x, int y)
{
    const Rgba p = At(picture, x, y);
    return (p.r * p.a + 255 * (255 - p.a) + 127) / 255;
}

// Where a picture's opaque red pixels lie: the smallest box holding them.
struct Box {
    int left = 99, top = 99, right = -1, bottom = -1;
    bool operator==(const Box&) const = default;
};
Box RedBox(GdkPixbuf* picture)
{
    Box box;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const Rgba p = At(picture, x, y);
            if (p.a == 255 && p.r > 200 && p.g < 60) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
        }
    return box;
}

TEST(DolphinThumbnail, AnOpaquePictureFitsInsideItsShadow)
{
    // 300 x 200, 16 x 16 and 100 x 300 pictures in the details view, and 120 x 80, 4000 x
    // 3000 (here 400 x 300) and 160 x 40 ones in the icon view, and where Dolphin drew each.
    const struct {
        int width, height;
        DolphinThumbnailLayout view;
        Box expected;
        PictureArea area;  // the picture with its shadow
    } cases[] = {
        {300, 200, kDolphinDetailsView, {3, 7, 28, 23}, {0, 5, 32, 23}},
        {16, 16, kDolphinDetailsView, {3, 2, 28, 27}, {0, 0, 32, 32}},  // enlarged
        {100, 300, kDolphinDetailsView, {12, 2, 19, 27}, {9, 0, 14, 32}},
        {120, 80, kDolphinIconView, {0, 2, 31, 27}, {-6, 0, 45, 32}},
        {400, 300, kDolphinIconView, {0, 2, 31, 27}, {-4, 0, 40, 32}},
        {160, 40, kDolphinIconView, {0, 4, 31, 27}, {-35, 2, 102, 30}},
    };
    for (const auto& c : cases) {
        const GObjectPtr<GdkPixbuf> picture = Filled(c.width, c.height, 0xff0000ff);
        PictureArea area;
        const GObjectPtr<GdkPixbuf> cell = DolphinThumbnail(picture.get(), c.view, &area);
        ASSERT_TRUE(cell);
        EXPECT_EQ(gdk_pixbuf_get_width(cell.get()), 32);
        EXPECT_EQ(gdk_pixbuf_get_height(cell.get()), 32);
        EXPECT_TRUE(RedBox(cell.get()) == c.expected) << c.width << " x " << c.height;
        EXPECT_EQ(area.x, c.area.x) << c.width << " x " << c.height;
        EXPECT_EQ(area.y, c.area.y) << c.width << " x " << c.height;
        EXPECT_EQ(area.width, c.area.width) << c.width << " x " << c.height;
        EXPECT_EQ(area.height, c.area.height) << c.width << " x " << c.height;
    }
}

TEST(DolphinThumbnail, TheShadowIsDolphinsOverTheView)
{
    // A 300 x 200 photo's cell in Dolphin's screenshot: row 6 above the picture, row 25
    // below it, and row 15 across its left and right sides (-1: the picture itself).
    constexpr std::array<int, 32> above = {253, 247, 238, 226, 217, 211, 208, 208, 208, 208, 208,
                                           208, 208, 208, 208, 208, 208, 208, 208, 208, 208, 208,
                                           208, 208, 208, 208, 211, 217, 226, 238, 247, 253};
    constexpr std::array<int, 32> below = {250, 238, 220, 196, 178, 166, 160, 160, 160, 160, 160,
                                           160, 160, 160, 160, 160, 160, 160, 160, 160, 160, 160,
                                           160, 160, 160, 160, 166, 178, 196, 220, 238, 250};
    constexpr std::array<int, 6> sides = {240, 208, 160, 160, 208, 240};  // x 0-2, 29-31
    constexpr std::array<int, 32> bottom_edge = {246, 226, 196, 156, 126, 106, 96, 96, 96, 96, 96,
                                                 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96,
                                                 96, 96, 96, 96, 106, 126, 156, 196, 226, 246};
    const GObjectPtr<GdkPixbuf> picture = Filled(300, 200, 0xff0000ff);
    PictureArea area;
    const GObjectPtr<GdkPixbuf> cell = DolphinThumbnail(picture.get(), kDolphinDetailsView, &area);
    ASSERT_TRUE(cell);
    // The measured shadow is matched within 8 levels of grey: the palette's steps are wider.
    constexpr int kTolerance = 8;
    for (int x = 0; x < 32; ++x) {
        EXPECT_NEAR(OverWhite(cell.get(), x, 6), above[x], kTolerance) << "above, x " << x;
        EXPECT_NEAR(OverWhite(cell.get(), x, 24), bottom_edge[x], kTolerance) << "edge, x " << x;
        EXPECT_NEAR(OverWhite(cell.get(), x, 25), below[x], kTolerance) << "below, x " << x;
        EXPECT_EQ(At(cell.get(), x, 4).a, 0) << "nothing above the shadow, x " << x;
        EXPECT_EQ(At(cell.get(), x, 28).a, 0) << "nothing below the shadow, x " << x;
    }
    for (int i = 0; i < 6; ++i) {
        const int x = i < 3 ? i : 26 + i;
        EXPECT_NEAR(OverWhite(cell.get(), x, 15), sides[i], kTolerance) << "side, x " << x;
        // Where the shadow shows, it is opaque: the view's grey, not a half-covered black.
        EXPECT_EQ(At(cell.get(), x, 15).a, 255) << "side, x " << x;
    }
}

TEST(DolphinThumbnail, APictureWithTransparencyHasNoShadow)
{
    const GObjectPtr<GdkPixbuf> picture = Filled(300, 200, 0xff000080);
    PictureArea area;
    const GObjectPtr<GdkPixbuf> cell = DolphinThumbnail(picture.get(), kDolphinDetailsView, &area);
    ASSERT_TRUE(cell);
    // 32 x 21, centred with the odd pixel above: rows 6 to 26, every column.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const Rgba p = At(cell.get(), x, y);
            const bool inside = y >= 6 && y <= 26;
            EXPECT_EQ(p.a, inside ? 128 : 0) << x << "," << y;
            if (inside) {
                EXPECT_EQ(p.r, 255) << x << "," << y;
            }
        }
}

TEST(DolphinThumbnail, ALinksEmblemSitsInTheThumbnailsCorner)
{
    // Where Dolphin drew the emblem: 8 px over a 300 x 200 photo (top left 23, 19) and over
    // a 300 x 200 picture with transparency (23, 18); 16 px over a square SVG (15, 15).
    const struct {
        int width, height;
        guint32 colour;
        int size, left, top;
    } cases[] = {{300, 200, 0xff0000ff, 8, 23, 19},
                 {300, 200, 0xff000080, 8, 23, 18},
                 {100, 100, 0xff000080, 16, 15, 15}};
    for (const auto& c : cases) {
        const GObjectPtr<GdkPixbuf> picture = Filled(c.width, c.height, c.colour);
        PictureArea area;
        const GObjectPtr<GdkPixbuf> cell = DolphinThumbnail(picture.get(), kDolphinDetailsView, &area);
        ASSERT_TRUE(cell);
        ASSERT_EQ(DolphinThumbnailEmblemSize(area), c.size);
        const GObjectPtr<GdkPixbuf> emblem = Filled(c.size, c.size, 0x00ff00ff);
        DrawThumbnailEmblem(cell.get(), area, emblem.get());
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool under = x >= c.left && x < c.left + c.size && y >= c.top &&
                                   y < c.top + c.size;
                EXPECT_EQ(At(cell.get(), x, y).g == 255, under) << x << "," << y;
            }
    }
}

TEST(ComposeOver, StraightAlphaOverAndClipped)
{
    const struct {
        const char* what;
        guint32 base, overlay;
        Rgba expected;
    } cases[] = {
        {"opaque over opaque", 0x0000ffff, 0xff0000ff, {255, 0, 0, 255}},
        {"half over opaque", 0x0000ffff, 0xff000080, {128, 0, 127, 255}},
        {"anything over transparent", 0x00000000, 0x11223380, {0x11, 0x22, 0x33, 128}},
        {"transparent over anything", 0x336699c0, 0xff000000, {0x33, 0x66, 0x99, 0xc0}},
        {"half over half", 0x0000ff80, 0xff000080, {170, 0, 85, 192}},
    };
    for (const auto& c : cases) {
        const GObjectPtr<GdkPixbuf> base = Filled(4, 4, c.base);
        const GObjectPtr<GdkPixbuf> overlay = Filled(3, 3, c.overlay);
        ComposeOver(base.get(), overlay.get(), 2, 2);  // its last row and column fall outside
        const Rgba p = At(base.get(), 3, 3);
        EXPECT_NEAR(p.r, c.expected.r, 1) << c.what;
        EXPECT_NEAR(p.g, c.expected.g, 1) << c.what;
        EXPECT_NEAR(p.b, c.expected.b, 1) << c.what;
        EXPECT_NEAR(p.a, c.expected.a, 1) << c.what;
        const Rgba untouched = At(base.get(), 1, 1);
        EXPECT_EQ(untouched.a, int(c.base & 0xff)) << c.what;
    }
}

}  // namespace
