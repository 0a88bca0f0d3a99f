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
