// DolphinDrawing.cpp: the thumbnail's shadow and a link's emblem as KDE's file manager draws
// them at 32 px (measured on Dolphin 22.12).
#include "platform/linux/icon/DolphinDrawing.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "point/PointFormat.h"

namespace {

// The shadow's width on each side of an opaque thumbnail; it falls one pixel below it.
constexpr int kShadowWidth = 3;
constexpr int kShadowDrop = 1;
// Its coverage across an edge of the picture, outermost pixel first, in 255ths: three
// pixels outside the edge, then three under the picture; full coverage further in.
constexpr std::array<int, 2 * kShadowWidth> kShadowRamp = {15, 47, 95, 153, 204, 238};
constexpr int kFullCover = 255;

// The shadow's coverage at `at` along one axis, for a picture covering [first, last].
int Coverage(int at, int first, int last)
{
    const int from_edge = std::min(at - first, last - at) + kShadowWidth;
    if (from_edge < 0)
        return 0;
    return from_edge < int(kShadowRamp.size()) ? kShadowRamp[std::size_t(from_edge)]
                                               : kFullCover;
}

bool IsOpaque(GdkPixbuf* picture)
{
    if (!gdk_pixbuf_get_has_alpha(picture))
        return true;
    const int width = gdk_pixbuf_get_width(picture), height = gdk_pixbuf_get_height(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture);
    const guchar* pixels = gdk_pixbuf_read_pixels(picture);
    for (int y = 0; y < height; ++y) {
        const guchar* p = pixels + std::ptrdiff_t(stride) * y;
        for (int x = 0; x < width; ++x, p += 4)
            if (p[3] != 255)
                return false;
    }
    return true;
}

// `picture` scaled to fit `box_width` x `box_height`, aspect kept, as Qt's KeepAspectRatio
// scaling does: its height filled where the width that gives fits, the shorter side
// truncated.
GObjectPtr<GdkPixbuf> FittedTo(GdkPixbuf* picture, int box_width, int box_height)
{
    const long width = gdk_pixbuf_get_width(picture), height = gdk_pixbuf_get_height(picture);
    const long height_filled = box_height * width / height;
    const bool fills_height = height_filled <= box_width;
    const int fit_width = fills_height ? int(std::max(1L, height_filled)) : box_width;
    const int fit_height =
        fills_height ? box_height : int(std::max(1L, box_width * height / width));
    GObjectPtr<GdkPixbuf> scaled(
        gdk_pixbuf_scale_simple(picture, fit_width, fit_height, GDK_INTERP_BILINEAR));
    if (!scaled)
        return scaled;
    return GObjectPtr<GdkPixbuf>(gdk_pixbuf_add_alpha(scaled.get(), FALSE, 0, 0, 0));
}

// Half of `margin` (negative: the picture is wider than the cell), rounded up, so an odd
// margin's extra pixel falls before the picture.
int HalfUp(int margin)
{
    const int rounded = margin + 1;
    return rounded >= 0 ? rounded / 2 : -((1 - rounded) / 2);
}

// The shadow of a picture whose top left corner is at (left, top), laid over the view's
// background within the shadow's reach.
void DrawShadow(GdkPixbuf* cell, int left, int top, int width, int height)
{
    const int stride = gdk_pixbuf_get_rowstride(cell);
    guchar* pixels = gdk_pixbuf_get_pixels(cell);
    for (int y = 0; y < kIconSize; ++y) {
        const int down = Coverage(y, top + kShadowDrop, top + kShadowDrop + height - 1);
        for (int x = 0; x < kIconSize; ++x) {
            const int cover = Coverage(x, left, left + width - 1) * down / kFullCover;
            if (cover == 0)
                continue;
            guchar* p = pixels + std::ptrdiff_t(stride) * y + 4 * x;
            const auto shade = guchar(kDolphinViewBackground * (kFullCover - cover) / kFullCover);
            p[0] = p[1] = p[2] = shade;
            p[3] = 255;
        }
    }
}

}  // namespace

GObjectPtr<GdkPixbuf> DolphinThumbnail(GdkPixbuf* picture, const DolphinThumbnailLayout& view,
                                       PictureArea* drawn)
{
    const bool opaque = IsOpaque(picture);
    const int frame = opaque ? 2 * kShadowWidth : 0;
    const GObjectPtr<GdkPixbuf> fitted =
        FittedTo(picture, view.thumbnail_width - frame, kIconSize - frame);
    GObjectPtr<GdkPixbuf> cell(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize));
    if (!fitted || !cell)
        return nullptr;
    gdk_pixbuf_fill(cell.get(), 0);
    const int width = gdk_pixbuf_get_width(fitted.get());
    const int height = gdk_pixbuf_get_height(fitted.get());
    const int framed_height = height + frame;
    *drawn = {HalfUp(kIconSize - width - frame),
              view.on_bottom ? kIconSize - framed_height : HalfUp(kIconSize - framed_height),
              width + frame, framed_height};
    if (!opaque) {
        ComposeOver(cell.get(), fitted.get(), drawn->x, drawn->y);
        return cell;
    }
    // The picture lies a pixel higher in its shadow than the shadow's width.
    const int left = drawn->x + kShadowWidth, top = drawn->y + kShadowWidth - kShadowDrop;
    DrawShadow(cell.get(), left, top, width, height);
    ComposeOver(cell.get(), fitted.get(), left, top);
    return cell;
}

int DolphinThumbnailEmblemSize(const PictureArea& drawn)
{
    return std::min(drawn.width, drawn.height) >= kIconSize ? 16 : 8;
}

void DrawThumbnailEmblem(GdkPixbuf* thumbnail, const PictureArea& drawn, GdkPixbuf* emblem)
{
    ComposeOver(thumbnail, emblem, drawn.x + drawn.width - 1 - gdk_pixbuf_get_width(emblem),
                drawn.y + drawn.height - 1 - gdk_pixbuf_get_height(emblem));
}

void ComposeOver(GdkPixbuf* base, GdkPixbuf* overlay, int left, int top)
{
    const int base_width = gdk_pixbuf_get_width(base), base_height = gdk_pixbuf_get_height(base);
    const int base_stride = gdk_pixbuf_get_rowstride(base);
    const int stride = gdk_pixbuf_get_rowstride(overlay);
    guchar* to = gdk_pixbuf_get_pixels(base);
    const guchar* from = gdk_pixbuf_read_pixels(overlay);
    for (int y = 0; y < gdk_pixbuf_get_height(overlay); ++y) {
        for (int x = 0; x < gdk_pixbuf_get_width(overlay); ++x) {
            const int bx = left + x, by = top + y;
            if (bx < 0 || by < 0 || bx >= base_width || by >= base_height)
                continue;
            const guchar* s = from + std::ptrdiff_t(stride) * y + 4 * x;
            guchar* d = to + std::ptrdiff_t(base_stride) * by + 4 * bx;
            // Straight alpha: out = s + d (1 - s), colours weighted by their coverage.
            const int sa = s[3], da = d[3] * (255 - sa) / 255, out = sa + da;
            for (int c = 0; c < 3 && out > 0; ++c)
                d[c] = guchar((s[c] * sa + d[c] * da + out / 2) / out);
            d[3] = guchar(out);
        }
    }
}
