// NemoDrawing.h: a thumbnail as Cinnamon's file manager draws it at 32 px: standing on the
// cell's bottom edge, with the shadow it casts to its right, composed in RGBA.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/PaletteIcon.h"

// The colour under the icons: the view's background, white as measured.
inline constexpr guchar kNemoViewBackground = 255;

// Where its icons stand from its thumbnails' cell: a pixel further right and three lower,
// which is where a link's emblems over a thumbnail are placed from.
inline constexpr CanvasPlace kNemoIconPlace = {1, 3};

// The thumbnail `picture` as it draws it, as a 32 x 32 RGBA picture: fitted within 32 x 32
// (aspect kept, a smaller one keeps its size), its bottom on the cell's bottom edge, centred
// across with an odd margin's extra pixel on the left, and a shadow 3 px wide down its right
// side from a pixel above it, laid over the view's background (the shadow under it falls
// outside the cell). Null when the copies cannot be made.
GObjectPtr<GdkPixbuf> NemoThumbnail(GdkPixbuf* picture);
