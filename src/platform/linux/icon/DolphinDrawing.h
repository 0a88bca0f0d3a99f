// DolphinDrawing.h: what KDE's file manager draws around and over an icon at 32 px: the
// shadow under a thumbnail and the emblem on a link, composed in RGBA.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/linux/GObjectPtr.h"

// The edge of the link emblem it draws over a 32 px icon, and where the emblem's top left
// corner lies (from the icon's): its bottom right corner, one pixel in.
inline constexpr int kDolphinEmblemSize = 16;
inline constexpr int kDolphinEmblemOrigin = 15;

// The colour under the icons: the view's background, white in the Breeze colours.
inline constexpr guchar kDolphinViewBackground = 255;

// The thumbnail `picture` as it draws it in a 32 x 32 cell, as a 32 x 32 RGBA picture: an
// opaque picture scaled to fit 26 x 26 (larger or smaller, aspect kept, sides truncated)
// over a soft shadow 3 px wide that falls one pixel low, the shadow laid over the view's
// background (the palette's one transparent entry holds no half-covered pixel); a picture
// with transparent pixels scaled to fit 32 x 32 and centred, without a shadow. Null when
// the copies cannot be made.
GObjectPtr<GdkPixbuf> DolphinThumbnail(GdkPixbuf* picture);

// Lays `overlay` over `base` (both RGBA, straight alpha) with its top left corner at
// (`left`, `top`), clipped to `base`.
void ComposeOver(GdkPixbuf* base, GdkPixbuf* overlay, int left, int top);
