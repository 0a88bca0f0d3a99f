// PaletteIcon.cpp: fitting, centring and mapping a picture onto the system palette.
#include "platform/linux/icon/PaletteIcon.h"

#include <algorithm>
#include <cstddef>

#include "platform/linux/Palette.h"

namespace {

// `picture` itself where it fits, else its copy in `*scaled`, scaled down to fit with the
// alpha channel in the scaling (which weighs each pixel by it): a picture without one gets
// it, opaque, first. Null when a copy cannot be made.
GdkPixbuf* Fitted(GdkPixbuf* picture, GObjectPtr<GdkPixbuf>* scaled)
{
    const PictureSize size = {gdk_pixbuf_get_width(picture), gdk_pixbuf_get_height(picture)};
    if (size.width <= kIconSize && size.height <= kIconSize)
        return picture;
    const bool has_alpha = gdk_pixbuf_get_has_alpha(picture);
    const GObjectPtr<GdkPixbuf> with_alpha(
        has_alpha ? nullptr : gdk_pixbuf_add_alpha(picture, FALSE, 0, 0, 0));
    GdkPixbuf* source = has_alpha ? picture : with_alpha.get();
    if (source == nullptr)
        return nullptr;
    const PictureSize fit = FittedSize(size, kIconSize);
    scaled->reset(gdk_pixbuf_scale_simple(source, fit.width, fit.height, GDK_INTERP_BILINEAR));
    return scaled->get();
}

}  // namespace

PictureSize FittedSize(PictureSize size, int edge)
{
    if (size.width <= edge && size.height <= edge)
        return size;
    const double scale = double(edge) / std::max(size.width, size.height);
    return {std::max(1, int(size.width * scale + 0.5)),
            std::max(1, int(size.height * scale + 0.5))};
}

GObjectPtr<GdkPixbuf> IconCanvas(GdkPixbuf* picture, CanvasPlace* place)
{
    GObjectPtr<GdkPixbuf> scaled;
    GdkPixbuf* fitted = Fitted(picture, &scaled);
    const GObjectPtr<GdkPixbuf> with_alpha(
        fitted && !gdk_pixbuf_get_has_alpha(fitted) ? gdk_pixbuf_add_alpha(fitted, FALSE, 0, 0, 0)
                                                    : nullptr);
    GdkPixbuf* source = with_alpha ? with_alpha.get() : fitted;
    GObjectPtr<GdkPixbuf> canvas(
        source && gdk_pixbuf_get_has_alpha(source)
            ? gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize)
            : nullptr);
    if (!canvas)
        return canvas;
    gdk_pixbuf_fill(canvas.get(), 0);
    const int width = gdk_pixbuf_get_width(source);
    const int height = gdk_pixbuf_get_height(source);
    const CanvasPlace centred = {(kIconSize - width) / 2, (kIconSize - height) / 2};
    gdk_pixbuf_copy_area(source, 0, 0, width, height, canvas.get(), centred.left, centred.top);
    if (place != nullptr)
        *place = centred;
    return canvas;
}

status_t MapOntoPalette(GdkPixbuf* picture, OpaqueColour background, MappedIcon* icon)
{
    GObjectPtr<GdkPixbuf> scaled;
    GdkPixbuf* fitted = Fitted(picture, &scaled);
    if (fitted == nullptr)
        return B_NO_MEMORY;
    // Centred on transparent: the margins keep the transparent entry.
    icon->fill(kTransparentIndex);
    const int fit_width = gdk_pixbuf_get_width(fitted);
    const int fit_height = gdk_pixbuf_get_height(fitted);
    const int left = (kIconSize - fit_width) / 2, top = (kIconSize - fit_height) / 2;
    const guchar* pixels = gdk_pixbuf_read_pixels(fitted);
    const int stride = gdk_pixbuf_get_rowstride(fitted);
    const int channels = gdk_pixbuf_get_n_channels(fitted);  // 4 with alpha, else 3: opaque
    for (int y = 0; y < fit_height; ++y) {
        const guchar* p = pixels + std::ptrdiff_t(stride) * y;
        uint8* row = icon->data() + kIconSize * (top + y) + left;
        for (int x = 0; x < fit_width; ++x, p += channels)
            row[x] = PaletteIndexOver(p[0], p[1], p[2], channels == 4 ? p[3] : 255, background);
    }
    return B_OK;
}
