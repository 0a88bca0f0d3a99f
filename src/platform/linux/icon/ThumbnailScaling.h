// ThumbnailScaling.h: a thumbnail scaled down to icon size the way a file manager that
// paints it through cairo does.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/linux/GObjectPtr.h"

// `picture` scaled to fit within `edge` x `edge` keeping its aspect ratio (a smaller one is
// returned as it is, with alpha), each pixel interpolated from the four source pixels
// around its centre: what cairo's bilinear filter gives, and what Nautilus draws (where
// gdk-pixbuf's bilinear scaling averages every source pixel under each one). Null when
// the copy cannot be made.
GObjectPtr<GdkPixbuf> ScaledAtCentres(GdkPixbuf* picture, int edge);

// Lays the RGBA `picture` over the checkerboard Nautilus draws behind a thumbnail's
// transparent pixels, in place, making it opaque: 16 px squares from its top left corner,
// that one dark (200) and its neighbours light (238), as Nautilus 43.2 drew them over its
// white view (a thumbnail with no transparent pixel keeps every byte).
void LayOverCheckerboard(GdkPixbuf* picture);
