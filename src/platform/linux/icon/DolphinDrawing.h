// DolphinDrawing.h: what KDE's file manager draws around and over an icon at 32 px: the
// shadow under a thumbnail and the emblem on a link, composed in RGBA.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/linux/GObjectPtr.h"


// Where a picture lies in a larger one: its top left corner and its size, in pixels.
struct PictureArea {
    int x, y, width, height;
};

// The colour under the icons: the view's background, white in the Breeze colours.
inline constexpr guchar kDolphinViewBackground = 255;

// The width its icon view gives a thumbnail 32 px high at its 32 px icon size: the item's,
// less its padding (Dolphin 22.12's default text width, measured on a 160 x 40 picture);
// its details and compact views give one the 32 x 32 cell.
inline constexpr int kDolphinIconViewWidth = 108;

// The thumbnail `picture` as it draws it centred on a 32 x 32 cell in a view that gives it
// `view_width` x 32 pixels, as a 32 x 32 RGBA picture holding what falls in the cell: an
// opaque picture scaled to fit 6 px less each way (larger or smaller, aspect kept, sides
// truncated) over a soft shadow 3 px wide that falls one pixel low, the shadow laid over
// the view's background (the palette's one transparent entry holds no half-covered pixel);
// a picture with transparent pixels scaled to fit the whole and centred, without a shadow;
// centring puts an odd margin's extra pixel above and left. Sets `*drawn` to where the
// picture and its shadow lie from the cell's corner (beyond it where the view is wider),
// which is where a link's emblem is drawn. Null when the copies cannot be made.
GObjectPtr<GdkPixbuf> DolphinThumbnail(GdkPixbuf* picture, int view_width, PictureArea* drawn);

// The edge of the link emblem it draws over a thumbnail drawn at `drawn`: 16 px, as over an
// icon, where the thumbnail fills the cell's height and width, else 8 px.
int DolphinThumbnailEmblemSize(const PictureArea& drawn);

// Draws the link emblem `emblem` in the bottom right corner of `drawn` in `thumbnail`, one
// pixel in, as it draws one over a link's thumbnail.
void DrawThumbnailEmblem(GdkPixbuf* thumbnail, const PictureArea& drawn, GdkPixbuf* emblem);

// Lays `overlay` over `base` (both RGBA, straight alpha) with its top left corner at
// (`left`, `top`), clipped to `base`.
void ComposeOver(GdkPixbuf* base, GdkPixbuf* overlay, int left, int top);
