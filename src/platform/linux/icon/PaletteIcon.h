// PaletteIcon.h: turns a picture of any size into an icon on the system palette.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/linux/icon/MappedIcon.h"

// Fits `picture` within kIconSize x kIconSize keeping its aspect ratio (a smaller one
// keeps its size), centres it on transparent and maps each pixel onto the palette.
// B_NO_MEMORY when the scaled copy cannot be made.
status_t MapOntoPalette(GdkPixbuf* picture, MappedIcon* icon);
