// NemoDrawing.cpp: a thumbnail's place and shadow as Cinnamon's file manager draws them at
// 32 px (measured on Nemo 5.6.4).
#include "platform/linux/icon/NemoDrawing.h"

#include <array>
#include <cstddef>

#include "platform/linux/icon/DolphinDrawing.h"
#include "point/PointFormat.h"

namespace {

// The shadow's coverage in 255ths across its three columns, nearest the picture first,
// and along them from the row above the picture's top until it is full.
constexpr std::array<int, 3> kShadowAcross = {173, 130, 75};
constexpr std::array<int, 7> kShadowAlong = {7, 26, 63, 109, 146, 166, 171};
constexpr int kFullShadow = 173;
constexpr int kFullCover = 255;

// The shadow right of a picture whose top right pixel is at (right, top).
void DrawShadow(GdkPixbuf* cell, int right, int top)
{
    const int stride = gdk_pixbuf_get_rowstride(cell);
    guchar* pixels = gdk_pixbuf_get_pixels(cell);
    for (int y = std::max(0, top - 1); y < kIconSize; ++y) {
        const std::size_t along = std::size_t(y - (top - 1));
        const int strength = along < kShadowAlong.size() ? kShadowAlong[along] : kFullShadow;
        for (std::size_t i = 0; i < kShadowAcross.size(); ++i) {
            const int x = right + 1 + int(i);
            if (x < 0 || x >= kIconSize)
                continue;
            const int cover = kShadowAcross[i] * strength / kFullShadow;
            guchar* p = pixels + std::ptrdiff_t(stride) * y + 4 * x;
            p[0] = p[1] = p[2] = guchar(kNemoViewBackground * (kFullCover - cover) / kFullCover);
            p[3] = 255;
        }
    }
}

}  // namespace

GObjectPtr<GdkPixbuf> NemoThumbnail(GdkPixbuf* picture)
{
    CanvasPlace centred;
    const GObjectPtr<GdkPixbuf> canvas = IconCanvas(picture, &centred);
    GObjectPtr<GdkPixbuf> cell(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize));
    if (!canvas || !cell)
        return nullptr;
    const PictureSize fitted = FittedSize(
        {gdk_pixbuf_get_width(picture), gdk_pixbuf_get_height(picture)}, kIconSize);
    const GObjectPtr<GdkPixbuf> drawn(gdk_pixbuf_new_subpixbuf(
        canvas.get(), centred.left, centred.top, fitted.width, fitted.height));
    if (!drawn)
        return nullptr;
    gdk_pixbuf_fill(cell.get(), 0);
    const int left = (kIconSize - fitted.width + 1) / 2, top = kIconSize - fitted.height;
    DrawShadow(cell.get(), left + fitted.width - 1, top);
    ComposeOver(cell.get(), drawn.get(), left, top);
    return cell;
}
