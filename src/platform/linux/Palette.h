// Palette.h: mapping colours onto the system palette.
#pragma once

#include "platform/InterfaceDefs.h"
#include "platform/SupportDefs.h"

inline constexpr uint8 kTransparentIndex = 0;

// The opaque palette entry nearest to a colour (squared distance in RGB; the lowest
// index among equals).
uint8 NearestOpaqueIndex(uint8 red, uint8 green, uint8 blue);

// A pixel's entry: the transparent one when its alpha is below 128, else the nearest opaque.
uint8 PaletteIndex(uint8 red, uint8 green, uint8 blue, uint8 alpha);

// A colour of no transparency.
struct OpaqueColour {
    uint8 red = 255;
    uint8 green = 255;
    uint8 blue = 255;
    bool operator==(const OpaqueColour&) const = default;
};

// How far an entry's colour may lie from the background, in each channel, and still pass
// for it where the point is shown transparent.
inline constexpr int kBackgroundLikeness = 32;

// A pixel's entry as it shows over `background`: fully transparent, the transparent entry;
// fully opaque, the nearest opaque one; partly transparent, the entry nearest to the
// pixel blended over `background`, or the transparent one where that entry's colour is
// within kBackgroundLikeness of `background` in each channel (the background's own entry
// always is), so that the point, shown over the same background, looks the same.
uint8 PaletteIndexOver(uint8 red, uint8 green, uint8 blue, uint8 alpha, OpaqueColour background);
