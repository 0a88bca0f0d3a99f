// PaletteIcon.cpp: fitting, centring and mapping a picture onto the system palette.
#include "platform/linux/icon/PaletteIcon.h"

#include <algorithm>
#include <cstddef>

#include "platform/linux/Palette.h"

namespace {

// The picture with alpha, scaled down to fit when it is larger than an icon.
GObjectPtr<GdkPixbuf> Fitted(GdkPixbuf* picture)
{
    GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_add_alpha(picture, FALSE, 0, 0, 0));
    if (!pixbuf)
        return pixbuf;
    const PictureSize size = {gdk_pixbuf_get_width(pixbuf.get()),
                              gdk_pixbuf_get_height(pixbuf.get())};
    if (size.width <= kIconSize && size.height <= kIconSize)
        return pixbuf;
    const PictureSize fit = FittedSize(size, kIconSize);
    return GObjectPtr<GdkPixbuf>(
        gdk_pixbuf_scale_simple(pixbuf.get(), fit.width, fit.height, GDK_INTERP_BILINEAR));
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
    const GObjectPtr<GdkPixbuf> pixbuf = Fitted(picture);
    GObjectPtr<GdkPixbuf> canvas(
        pixbuf ? gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize) : nullptr);
    if (!canvas)
        return canvas;
    gdk_pixbuf_fill(canvas.get(), 0);
    const int width = gdk_pixbuf_get_width(pixbuf.get());
    const int height = gdk_pixbuf_get_height(pixbuf.get());
    const CanvasPlace centred = {(kIconSize - width) / 2, (kIconSize - height) / 2};
    gdk_pixbuf_copy_area(pixbuf.get(), 0, 0, width, height, canvas.get(), centred.left,
                         centred.top);
    if (place != nullptr)
        *place = centred;
    return canvas;
}

status_t MapOntoPalette(GdkPixbuf* picture, MappedIcon* icon)
{
    const GObjectPtr<GdkPixbuf> canvas = IconCanvas(picture);
    if (!canvas)
        return B_NO_MEMORY;
    const guchar* pixels = gdk_pixbuf_read_pixels(canvas.get());
    const int stride = gdk_pixbuf_get_rowstride(canvas.get());
    for (int y = 0; y < kIconSize; ++y) {
        const guchar* p = pixels + std::ptrdiff_t(stride) * y;
        uint8* row = icon->data() + kIconSize * y;
        for (int x = 0; x < kIconSize; ++x, p += 4)
            row[x] = PaletteIndex(p[0], p[1], p[2], p[3]);
    }
    return B_OK;
}
