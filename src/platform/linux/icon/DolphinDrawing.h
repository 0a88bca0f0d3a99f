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

// How one of its views lays a thumbnail out at its 32 px icon size: the width it gives the
// thumbnail, 32 px high, centred on the 32 x 32 cell; and whether the thumbnail sits on the
// cell's bottom edge rather than in its middle.
struct DolphinThumbnailLayout {
    int thumbnail_width;
    bool on_bottom;
};

// Its icon view gives a thumbnail its item's width, less its padding, and sets it on the
// item's text (Dolphin 22.12.3 at its default text width: a 160 x 40 picture drawn 96 x 24
// in its shadow, 102 x 30, on the cell's bottom edge, a 120 x 80 one 39 x 26); its details
// and compact views give one the 32 x 32 cell, in its middle.
inline constexpr DolphinThumbnailLayout kDolphinIconView = {102, true};
inline constexpr DolphinThumbnailLayout kDolphinDetailsView = {32, false};

// The thumbnail `picture` as `view` draws it over a 32 x 32 cell, as a 32 x 32 RGBA picture
// holding what falls in the cell: an
// opaque picture scaled to fit 6 px less each way (larger or smaller, aspect kept, sides
// truncated) over a soft shadow 3 px wide that falls one pixel low, the shadow laid over
// the view's background (the palette's one transparent entry holds no half-covered pixel);
// a picture with transparent pixels scaled to fit the whole, without a shadow; centring
// puts an odd margin's extra pixel above and left, a picture wider than the cell one pixel
// further right than left. Sets `*drawn` to where the
// picture and its shadow lie from the cell's corner (beyond it where the view is wider),
// which is where a link's emblem is drawn. Null when the copies cannot be made.
GObjectPtr<GdkPixbuf> DolphinThumbnail(GdkPixbuf* picture, const DolphinThumbnailLayout& view,
                                       PictureArea* drawn);

// The edge of the link emblem it draws over a thumbnail drawn at `drawn`: 16 px, as over an
// icon, where the thumbnail fills the cell's height and width, else 8 px.
int DolphinThumbnailEmblemSize(const PictureArea& drawn);

// Draws the link emblem `emblem` in the bottom right corner of `drawn` in `thumbnail`, one
// pixel in, as it draws one over a link's thumbnail.
void DrawThumbnailEmblem(GdkPixbuf* thumbnail, const PictureArea& drawn, GdkPixbuf* emblem);

// Lays `overlay` over `base` (both RGBA, straight alpha) with its top left corner at
// (`left`, `top`), clipped to `base`.
void ComposeOver(GdkPixbuf* base, GdkPixbuf* overlay, int left, int top);
