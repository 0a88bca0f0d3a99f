// ThumbnailFit.h: the size a made thumbnail is decoded at, for the program and the
// drawing helper alike.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>

#include "platform/linux/icon/ImageBounds.h"

// A made thumbnail fits within the shared cache's normal size, as a thumbnailer's does.
inline constexpr int kThumbnailEdge = 128;
// A cached thumbnail is read at its own size up to the cache's large one, 256 px (which
// Nautilus writes and scales down from itself).
inline constexpr int kLargeThumbnailEdge = 256;

// What a loader may make of a picture: at most `fit_edge` pixels a side, scaled down while
// decoding, of a raster image claiming at most `max_pixels`; `refused` once the picture is
// over that limit or of no size.
struct ThumbnailLimits {
    int fit_edge = kThumbnailEdge;
    bool refused = false;
    std::int64_t max_pixels = kMaxImagePixels;
};

// A loader's "size-prepared" handler, called once it knows the image's size, before it
// holds any pixel; `limits` is a ThumbnailLimits*. Refuses a raster image over its pixel
// limit and an image of no size (`refused` set; a size of 0 stops the loader) and scales a
// large one down to fit within `fit_edge`, which the JPEG loader does while decoding and a
// vector format by drawing at that size, whatever size it claims.
void FitThumbnail(GdkPixbufLoader* loader, int width, int height, gpointer limits);
