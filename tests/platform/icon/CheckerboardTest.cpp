// Tests of the checkerboard Nautilus shows through a thumbnail's transparent pixels, against
// its own screenshot (Nautilus 43.2 at 32 px, a 64 x 64 PNG of a red disc on transparent).
#include "platform/linux/icon/ThumbnailScaling.h"

#include <gtest/gtest.h>

namespace {

TEST(Checkerboard, TransparentPixelsShowItsSquares)
{
    GObjectPtr<GdkPixbuf> picture(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 32, 32));
    gdk_pixbuf_fill(picture.get(), 0);
    guchar* pixels = gdk_pixbuf_get_pixels(picture.get());
    const int stride = gdk_pixbuf_get_rowstride(picture.get());
    guchar* opaque = pixels + stride * 16 + 4 * 16;
    opaque[0] = 204, opaque[1] = 40, opaque[2] = 40, opaque[3] = 255;
    LayOverCheckerboard(picture.get());
    // The screenshot's greys in each corner, clear of the disc and of the card's edge.
    const struct {
        int x, y, grey;
    } measured[] = {{6, 3, 202}, {26, 3, 238}, {2, 28, 238}, {28, 26, 201}};
    for (const auto& m : measured) {
        const guchar* p = pixels + stride * m.y + 4 * m.x;
        EXPECT_NEAR(p[0], m.grey, 3) << m.x << ", " << m.y;
        EXPECT_EQ(p[3], 255) << m.x << ", " << m.y;
    }
    // The disc's own pixels are kept.
    EXPECT_EQ(opaque[0], 204);
    EXPECT_EQ(opaque[1], 40);
}

}  // namespace
