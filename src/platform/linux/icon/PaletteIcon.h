// PaletteIcon.h: turns a picture of any size into an icon on the system palette.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/linux/GObjectPtr.h"
#include "platform/linux/Palette.h"
#include "platform/linux/icon/MappedIcon.h"

// A picture's size in pixels.
struct PictureSize {
    int width = 0;
    int height = 0;
};

// The size of a picture of `size` fitted within `edge` x `edge` keeping its aspect ratio,
// each side rounded to the nearest pixel and at least one; a smaller one keeps its size.
PictureSize FittedSize(PictureSize size, int edge);

// Where a picture lies on its canvas: its top left corner.
struct CanvasPlace {
    int left = 0;
    int top = 0;
};

// `picture` fitted within kIconSize x kIconSize keeping its aspect ratio (a smaller one
// keeps its size) and centred on a transparent kIconSize square, in RGBA: what emblems and
// frames are drawn on; `place`, when given, says where the picture went. Null when the
// copies cannot be made.
GObjectPtr<GdkPixbuf> IconCanvas(GdkPixbuf* picture, CanvasPlace* place = nullptr);

// Maps each pixel of IconCanvas(picture) onto the palette as it shows over the view's
// `background` (PaletteIndexOver), reading a picture that fits as it is and scaling a
// larger one once, with no canvas made. B_NO_MEMORY when the scaled copy cannot be made.
status_t MapOntoPalette(GdkPixbuf* picture, OpaqueColour background, MappedIcon* icon);
