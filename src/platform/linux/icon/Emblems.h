// Emblems.h: an emblem drawn over an icon as a file manager draws it.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include "platform/SupportDefs.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/FileManagers.h"
#include "platform/linux/icon/MappedIcon.h"

// Sets `*picture` to the RGBA icon `name` from `theme` at `size` px; to null where the
// theme lacks it. One the theme has but that cannot be loaded is a failure (B_IO_ERROR, or
// B_NO_MEMORY).
status_t LoadEmblem(GtkIconTheme* theme, const char* name, int size,
                    GObjectPtr<GdkPixbuf>* picture);

// Draws `emblem` from `theme` over the kIconSize square RGBA `canvas`, blended in, at its
// size and corner. Nothing is drawn for an emblem without a name or that the theme lacks;
// one the theme has but that cannot be loaded is a failure (B_IO_ERROR, or B_NO_MEMORY).
status_t DrawEmblem(GtkIconTheme* theme, const Emblem& emblem, GdkPixbuf* canvas);

// `picture` fitted and centred as an icon (IconCanvas), `emblem` drawn over it, mapped onto
// the palette.
status_t MapWithEmblem(GdkPixbuf* picture, GtkIconTheme* theme, const Emblem& emblem,
                       MappedIcon* icon);
