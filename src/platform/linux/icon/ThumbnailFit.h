// ThumbnailFit.h: the size a made thumbnail is decoded at, for the program and the
// drawing helper alike.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

// A made thumbnail fits within the shared cache's normal size, as a thumbnailer's does.
inline constexpr int kThumbnailEdge = 128;

// A loader's "size-prepared" handler, called once it knows the image's size, before it
// holds any pixel; `refused` is a bool*. Refuses a raster image over the pixel limit and
// an image of no size (`*refused` set; a size of 0 stops the loader) and scales a large
// one down to fit within kThumbnailEdge, which the JPEG loader does while decoding and a
// vector format by drawing at that size, whatever size it claims.
void FitThumbnail(GdkPixbufLoader* loader, int width, int height, gpointer refused);
