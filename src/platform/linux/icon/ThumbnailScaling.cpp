// ThumbnailScaling.cpp: bilinear interpolation at each pixel's centre, in premultiplied RGBA.
#include "platform/linux/icon/ThumbnailScaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "platform/linux/icon/PaletteIcon.h"

namespace {

// One source pixel, premultiplied by its alpha.
std::array<double, 4> Premultiplied(const guchar* pixels, int stride, int x, int y)
{
    // The offset is widened to ptrdiff_t before multiplying, so a tall picture's rows cannot
    // overflow an int.
    const guchar* p = pixels + std::ptrdiff_t(stride) * y + 4 * x;
    const double alpha = p[3] / 255.0;
    // Colours are weighted by alpha so that a transparent pixel's hidden colour does not bleed in:
    // opaque red mixed evenly with clear white stays pure red at half alpha.
    return {p[0] * alpha, p[1] * alpha, p[2] * alpha, double(p[3])};
}

// Where destination pixel `i`'s centre falls in the source, as the two pixels around it
// and the weight of the second.
struct Span {
    int first, second;
    double weight;
};
Span SpanOf(int i, double scale, int length)
{
    // Halving 256 pixels to 128 gives a scale of 0.5, so pixel 0 lands at 0.5, evenly between
    // source pixels 0 and 1. The clamp matters for thin pictures: at 1000x1 scaled to 16, row 0
    // would land at 30.75 and is held to 0.
    const double at = std::clamp((i + 0.5) / scale - 0.5, 0.0, double(length - 1));
    const int first = int(std::floor(at));
    // At the last source pixel both indices are the same and the weight is 0, so nothing past the
    // edge is read.
    return {first, std::min(first + 1, length - 1), at - first};
}

}  // namespace

GObjectPtr<GdkPixbuf> ScaledAtCentres(GdkPixbuf* picture, int edge)
{
    // This makes a new RGBA copy, so the caller's picture is untouched and the four-byte steps
    // below hold.
    GObjectPtr<GdkPixbuf> source(gdk_pixbuf_add_alpha(picture, FALSE, 0, 0, 0));
    if (!source)
        return source;
    const int width = gdk_pixbuf_get_width(source.get());
    const int height = gdk_pixbuf_get_height(source.get());
    if (width <= edge && height <= edge)
        return source;
    const double scale = double(edge) / std::max(width, height);
    const PictureSize fit = FittedSize({width, height}, edge);
    GObjectPtr<GdkPixbuf> scaled(
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, fit.width, fit.height));
    if (!scaled)
        return scaled;
    const guchar* in = gdk_pixbuf_read_pixels(source.get());
    const int in_stride = gdk_pixbuf_get_rowstride(source.get());
    guchar* out = gdk_pixbuf_get_pixels(scaled.get());
    const int out_stride = gdk_pixbuf_get_rowstride(scaled.get());
    for (int y = 0; y < fit.height; ++y) {
        const Span row = SpanOf(y, scale, height);
        for (int x = 0; x < fit.width; ++x) {
            const Span column = SpanOf(x, scale, width);
            const auto a = Premultiplied(in, in_stride, column.first, row.first);
            const auto b = Premultiplied(in, in_stride, column.second, row.first);
            const auto c = Premultiplied(in, in_stride, column.first, row.second);
            const auto d = Premultiplied(in, in_stride, column.second, row.second);
            std::array<double, 4> mixed;
            for (int k = 0; k < 4; ++k) {
                const double top = a[k] + (b[k] - a[k]) * column.weight;
                const double bottom = c[k] + (d[k] - c[k]) * column.weight;
                mixed[k] = top + (bottom - top) * row.weight;
            }
            guchar* p = out + std::ptrdiff_t(out_stride) * y + 4 * x;
            // Dividing by alpha undoes the premultiplying, as GdkPixbuf stores straight colour; a
            // fully clear pixel becomes black rather than dividing by zero.
            const double alpha = mixed[3] / 255.0;
            for (int k = 0; k < 3; ++k)
                p[k] = guchar(alpha > 0 ? std::clamp(mixed[k] / alpha + 0.5, 0.0, 255.0) : 0);
            p[3] = guchar(std::clamp(mixed[3] + 0.5, 0.0, 255.0));
        }
    }
    return scaled;
}

void LayOverCheckerboard(GdkPixbuf* picture)
{
    constexpr int kSquare = 16;
    constexpr int kDark = 200, kLight = 238;
    if (!gdk_pixbuf_get_has_alpha(picture))
        return;
    const int width = gdk_pixbuf_get_width(picture), height = gdk_pixbuf_get_height(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture);
    guchar* pixels = gdk_pixbuf_get_pixels(picture);
    for (int y = 0; y < height; ++y) {
        guchar* p = pixels + std::ptrdiff_t(stride) * y;
        for (int x = 0; x < width; ++x, p += 4) {
            // Pixel (20, 3) gives 1 + 0, odd, so light; (20, 20) gives 1 + 1, even, so dark.
            const int under = (x / kSquare + y / kSquare) % 2 == 0 ? kDark : kLight;
            // Adding 127 rounds to nearest: colour 100 at alpha 128 over 200 gives 38327 / 255 =
            // 150.
            for (int c = 0; c < 3; ++c)
                p[c] = guchar((p[c] * p[3] + under * (255 - p[3]) + 127) / 255);
            // Set only after the colours, which are blended with the old alpha.
            p[3] = 255;
        }
    }
}
