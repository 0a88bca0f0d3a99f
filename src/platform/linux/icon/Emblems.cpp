// Emblems.cpp: an emblem icon looked up at its size and blended into its corner.
#include "platform/linux/icon/Emblems.h"

#include <algorithm>

#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/LoadError.h"
#include "platform/linux/icon/PaletteIcon.h"
#include "platform/linux/icon/ThemeIcons.h"
#include "point/PointFormat.h"

status_t LoadEmblem(GtkIconTheme* theme, const char* name, int size,
                    GObjectPtr<GdkPixbuf>* picture)
{
    picture->reset();
    if (const status_t checked = CheckThemeCaches(theme); checked != B_OK)
        return checked;
    const GObjectPtr<GtkIconInfo> info(
        gtk_icon_theme_lookup_icon(theme, name, size, GTK_ICON_LOOKUP_FORCE_SIZE));
    if (!info)
        return B_OK;
    if (const status_t checked = CheckIconFile(info.get()); checked != B_OK)
        return checked;
    GError* failure = nullptr;
    const GObjectPtr<GdkPixbuf> loaded(gtk_icon_info_load_icon(info.get(), &failure));
    const GErrorPtr error(failure);
    if (!loaded)
        return StatusFromGError(error.get());
    picture->reset(gdk_pixbuf_add_alpha(loaded.get(), FALSE, 0, 0, 0));
    return *picture ? B_OK : B_NO_MEMORY;
}

status_t DrawEmblem(GtkIconTheme* theme, const Emblem& emblem, GdkPixbuf* canvas)
{
    if (emblem.icon_name == nullptr)
        return B_OK;
    GObjectPtr<GdkPixbuf> picture;
    if (const status_t loaded = LoadEmblem(theme, emblem.icon_name, emblem.size, &picture);
        loaded != B_OK || !picture)
        return loaded;
    const int width = std::min(gdk_pixbuf_get_width(picture.get()), kIconSize);
    const int height = std::min(gdk_pixbuf_get_height(picture.get()), kIconSize);
    const bool right = emblem.corner == Corner::kTopRight || emblem.corner == Corner::kBottomRight;
    const bool bottom =
        emblem.corner == Corner::kBottomLeft || emblem.corner == Corner::kBottomRight;
    const int x = right ? kIconSize - emblem.inset - width : emblem.inset;
    const int y = bottom ? kIconSize - emblem.inset - height : emblem.inset;
    gdk_pixbuf_composite(picture.get(), canvas, x, y, width, height, x, y, 1.0, 1.0,
                         GDK_INTERP_NEAREST, 255);
    return B_OK;
}

status_t MapWithEmblem(GdkPixbuf* picture, GtkIconTheme* theme, const Emblem& emblem,
                       MappedIcon* icon)
{
    if (emblem.icon_name == nullptr)
        return MapOntoPalette(picture, icon);  // the same picture, without the canvas's copies
    const GObjectPtr<GdkPixbuf> canvas = IconCanvas(picture);
    if (!canvas)
        return B_NO_MEMORY;
    if (const status_t drawn = DrawEmblem(theme, emblem, canvas.get()); drawn != B_OK)
        return drawn;
    return MapOntoPalette(canvas.get(), icon);
}
