// ThumbnailFit.cpp: the thumbnail's size, chosen when a loader knows the image's.
#include "platform/linux/icon/ThumbnailFit.h"

#include <algorithm>
#include <cstdint>

#include "platform/linux/icon/ImageBounds.h"

namespace {

int Fitted(int length, int edge, int fit_edge)
{
    return std::max(1, int((std::int64_t(length) * fit_edge + edge / 2) / edge));
}

// Whether a loader's format draws its pictures at any size asked (SVG).
bool Scalable(GdkPixbufLoader* loader)
{
    GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
    return format != nullptr && gdk_pixbuf_format_is_scalable(format);
}

}  // namespace

void FitThumbnail(GdkPixbufLoader* loader, int width, int height, gpointer data)
{
    auto* limits = static_cast<ThumbnailLimits*>(data);
    if (width <= 0 || height <= 0 ||
        (!Scalable(loader) && std::int64_t(width) * height > limits->max_pixels)) {
        limits->refused = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
        return;
    }
    const int edge = std::max(width, height);
    if (edge > limits->fit_edge) {
        gdk_pixbuf_loader_set_size(loader, Fitted(width, edge, limits->fit_edge),
                                   Fitted(height, edge, limits->fit_edge));
    }
}
