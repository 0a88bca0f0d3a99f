// Tests of a thumbnail's place and shadow as Cinnamon's file manager draws them, against its
// own screenshots (Nemo 5.6.4 at its 32 px zoom level, over its white view).
#include "platform/linux/icon/NemoDrawing.h"

#include <gtest/gtest.h>

namespace {

GObjectPtr<GdkPixbuf> Filled(int width, int height, guint32 rgba)
{
    GObjectPtr<GdkPixbuf> picture(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height));
    gdk_pixbuf_fill(picture.get(), rgba);
    return picture;
}

const guchar* At(GdkPixbuf* picture, int x, int y)
{
    return gdk_pixbuf_read_pixels(picture) + gdk_pixbuf_get_rowstride(picture) * y + 4 * x;
}

// Where the picture's opaque red pixels lie.
struct Box {
    int left = 99, top = 99, right = -1, bottom = -1;
    bool operator==(const Box&) const = default;
};
Box RedBox(GdkPixbuf* picture)
{
    Box box;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const guchar* p = At(picture, x, y);
            if (p[3] == 255 && p[0] == 255 && p[1] == 0) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
        }
    return box;
}

TEST(NemoThumbnail, ThePictureStandsOnTheCellsBottomEdge)
{
    // Pictures of the comparison's fixture and where Nemo drew each in the 32 x 32 cell its
    // 32 x 32 marker filled: 120 x 80, 80 x 120, 160 x 40 and 4000 x 3000.
    const struct {
        int width, height;
        Box drawn;
    } cases[] = {
        {120, 80, {0, 11, 31, 31}},
        {80, 120, {6, 0, 26, 31}},
        {160, 40, {0, 24, 31, 31}},
        {4000, 3000, {0, 8, 31, 31}},
    };
    for (const auto& c : cases) {
        const GObjectPtr<GdkPixbuf> drawn =
            NemoThumbnail(Filled(c.width, c.height, 0xff0000ff).get());
        ASSERT_TRUE(drawn);
        EXPECT_EQ(RedBox(drawn.get()), c.drawn) << c.width << " x " << c.height;
    }
}

TEST(NemoThumbnail, ItsShadowRunsDownItsRightSide)
{
    // The 80 x 120 photo's shadow on the screenshot: the three columns right of it, from
    // the row above it (all other pixels outside the picture are the view's).
    const GObjectPtr<GdkPixbuf> drawn = NemoThumbnail(Filled(80, 120, 0xff0000ff).get());
    ASSERT_TRUE(drawn);
    const struct {
        int x, y, grey;
    } measured[] = {
        {27, 0, 229}, {28, 0, 235}, {29, 0, 244},  // the picture's top row
        {27, 1, 192}, {28, 1, 208}, {29, 1, 228},
        {27, 18, 82}, {28, 18, 125}, {29, 18, 180},  // full strength
        {27, 31, 82}, {28, 31, 125}, {29, 31, 180},
    };
    for (const auto& m : measured) {
        const guchar* p = At(drawn.get(), m.x, m.y);
        EXPECT_NEAR(p[0], m.grey, 2) << m.x << ", " << m.y;
        EXPECT_EQ(p[3], 255) << m.x << ", " << m.y;
    }
    EXPECT_EQ(At(drawn.get(), 30, 18)[3], 0);
    EXPECT_EQ(At(drawn.get(), 5, 18)[3], 0);
}

}  // namespace
