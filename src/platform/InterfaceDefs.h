// InterfaceDefs.h: the system palette.
#pragma once

#include "point/Color.h"

struct color_map {
    rgb_color color_list[256];
};

// The fixed system palette: entry 0 is transparent black, the other 255 are opaque.
const color_map* system_colors();
