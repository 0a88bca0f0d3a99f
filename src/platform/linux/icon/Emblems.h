// Emblems.h: emblems drawn over an icon as a file manager draws them.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include "platform/SupportDefs.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/FileManagers.h"
#include "platform/linux/icon/MappedIcon.h"
#include "platform/linux/icon/PaletteIcon.h"

// Sets `*picture` to the RGBA icon `name` from `theme` at `size` px; to null where the
// theme lacks it. The theme's caches are checked and the icon's file judged as any theme
// icon is (ThemeIcons.h): one that cannot be read or loaded, or is over the bounds, is
// that failure's status.
status_t LoadEmblem(GtkIconTheme* theme, const char* name, int size,
                    GObjectPtr<GdkPixbuf>* picture);

// Draws `emblems` from `theme` (or their own pictures) over the kIconSize square RGBA
// `canvas`, blended in, each at its size and at its place from `origin`, clipped to the
// canvas. Nothing is drawn for an emblem the theme lacks; one the theme has but that
// cannot be loaded is a failure (see LoadEmblem).
status_t DrawEmblems(GtkIconTheme* theme, const Emblems& emblems, CanvasPlace origin,
                     GdkPixbuf* canvas);

// Whether an emblem of `emblems` draws anything at all.
bool AnyDrawn(const Emblems& emblems);

// `picture` fitted and centred as an icon (IconCanvas), `emblems` drawn over it, placed
// from the icon's corner or, with `on_picture`, from the picture's, mapped onto the palette.
status_t MapWithEmblems(GdkPixbuf* picture, GtkIconTheme* theme, const Emblems& emblems,
                        bool on_picture, MappedIcon* icon);
