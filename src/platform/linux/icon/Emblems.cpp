// Emblems.cpp: emblem icons looked up at their size and blended in at their place.
#include "platform/linux/icon/Emblems.h"

#include <algorithm>
#include <cstddef>

#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/ThemeIcons.h"
#include "point/PointFormat.h"

namespace {

// The emblem's own picture, in RGBA.
GObjectPtr<GdkPixbuf> OwnPicture(const Emblem& emblem)
{
    GObjectPtr<GdkPixbuf> picture(
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, emblem.size, emblem.size));
    if (!picture)
        return picture;
    guchar* pixels = gdk_pixbuf_get_pixels(picture.get());
    const int stride = gdk_pixbuf_get_rowstride(picture.get());
    for (int y = 0; y < emblem.size; ++y) {
        for (int x = 0; x < emblem.size; ++x) {
            const unsigned rgba = emblem.pixels[y * emblem.size + x];
            // Rows are found through the stride, which may be larger than four bytes times the
            // width.
            guchar* p = pixels + std::ptrdiff_t(stride) * y + 4 * x;
            // The shifts are 24, 16, 8 and 0, so 0x11223344 is stored as 11 22 33 44 whatever the
            // machine's byte order.
            for (int channel = 0; channel < 4; ++channel)
                p[channel] = guchar(rgba >> (24 - 8 * channel));
        }
    }
    return picture;
}

// The emblem's picture: its own, or the theme's icon at its size (null where the theme
// has no such icon).
status_t EmblemPicture(GtkIconTheme* theme, const Emblem& emblem, GObjectPtr<GdkPixbuf>* picture)
{
    // An emblem with pixels of its own uses them even if it also has an icon name.
    if (emblem.pixels == nullptr)
        return LoadEmblem(theme, emblem.icon_name, emblem.size, picture);
    *picture = OwnPicture(emblem);
    return *picture ? B_OK : B_NO_MEMORY;
}

status_t DrawEmblem(GtkIconTheme* theme, const Emblem& emblem, CanvasPlace origin,
                    GdkPixbuf* canvas)
{
    if (emblem.icon_name == nullptr && emblem.pixels == nullptr)
        return B_OK;
    GObjectPtr<GdkPixbuf> picture;
    // A null picture with B_OK means the theme lacks the icon: the emblem is left out and the rest
    // are still drawn.
    if (const status_t made = EmblemPicture(theme, emblem, &picture); made != B_OK || !picture)
        return made;
    // The emblem is clipped to the canvas, as gdk_pixbuf_composite needs a target area inside it.
    // With a 32 px canvas, a 16 px emblem at 24 covers columns 24 to 31; one at -4 covers 0 to 11.
    const int at_x = origin.left + emblem.left, at_y = origin.top + emblem.top;
    const int right = std::min(at_x + gdk_pixbuf_get_width(picture.get()), kIconSize);
    const int bottom = std::min(at_y + gdk_pixbuf_get_height(picture.get()), kIconSize);
    const int left = std::max(at_x, 0), top = std::max(at_y, 0);
    if (left < right && top < bottom) {
        // The offsets stay at the unclipped corner, so clipping cuts the emblem off rather than
        // shifting it.
        gdk_pixbuf_composite(picture.get(), canvas, left, top, right - left, bottom - top, at_x,
                             at_y, 1.0, 1.0, GDK_INTERP_NEAREST, 255);
    }
    return B_OK;
}

}  // namespace

// Must agree with the test DrawEmblem starts with, or MapWithEmblems would skip the canvas and
// lose an emblem.
bool AnyDrawn(const Emblems& emblems)
{
    return std::any_of(emblems.begin(), emblems.end(), [](const Emblem& emblem) {
        return emblem.icon_name != nullptr || emblem.pixels != nullptr;
    });
}

// B_OK with a null `*picture` means the theme has no such icon; callers must check both.
status_t LoadEmblem(GtkIconTheme* theme, const char* name, int size,
                    GObjectPtr<GdkPixbuf>* picture)
{
    picture->reset();
    GObjectPtr<GtkIconInfo> info;
    if (const status_t found = LookUpNamedIcon(theme, name, size, &info); found != B_OK || !info)
        return found;
    GObjectPtr<GdkPixbuf> loaded;
    if (const status_t read = LoadIconPicture(info.get(), size, &loaded); read != B_OK)
        return read;
    // Makes a copy with an alpha channel, opaque where the loaded picture had none; FALSE turns no
    // colour transparent.
    picture->reset(gdk_pixbuf_add_alpha(loaded.get(), FALSE, 0, 0, 0));
    return *picture ? B_OK : B_NO_MEMORY;
}

// Later emblems are laid over earlier ones. The first failure stops the loop, with the earlier
// ones already on the canvas.
status_t DrawEmblems(GtkIconTheme* theme, const Emblems& emblems, CanvasPlace origin,
                     GdkPixbuf* canvas)
{
    for (const Emblem& emblem : emblems) {
        if (const status_t drawn = DrawEmblem(theme, emblem, origin, canvas); drawn != B_OK)
            return drawn;
    }
    return B_OK;
}

status_t MapWithEmblems(GdkPixbuf* picture, GtkIconTheme* theme, const Emblems& emblems,
                        bool on_picture, MappedIcon* icon)
{
    if (!AnyDrawn(emblems))
        return MapOntoPalette(picture, FileManagerViewBackground(), icon);  // the same picture, without the canvas's copies
    CanvasPlace place;
    const GObjectPtr<GdkPixbuf> canvas = IconCanvas(picture, &place);
    if (!canvas)
        return B_NO_MEMORY;
    // Emblem offsets count from the place IconCanvas reported, or else from a default CanvasPlace.
    const CanvasPlace origin = on_picture ? place : CanvasPlace{};
    if (const status_t drawn = DrawEmblems(theme, emblems, origin, canvas.get()); drawn != B_OK)
        return drawn;
    // Mapped last, so that the emblems' soft edges blend in full colour before the palette limits
    // it.
    return MapOntoPalette(canvas.get(), FileManagerViewBackground(), icon);
}
