// TrackerIcon.cpp: the icon a GTK file manager shows for an entry, through GIO and GtkIconTheme.
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/Bitmap.h"
#include "platform/NodeInfo.h"
#include "platform/Path.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/IconTheme.h"
#include "platform/linux/Palette.h"
#include "platform/linux/Thumbnail.h"

namespace {

// The side, in pixels, of every icon mapped here. GetTrackerIcon takes only bitmaps of this size,
// and a MappedIcon is filled row by row with this many entries to a row.
constexpr int kIconPixels = 32;

// The desktop's icon theme as GSettings holds it, else GTK's default theme.
std::string DesktopThemeName()
{
    // The schema is looked up by hand because g_settings_new aborts the process when a schema is
    // not installed; reading a key the schema lacks aborts too, hence the has_key test. If either
    // is missing, or the value is empty, the default name stands.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    std::string name = "Adwaita";
    if (schema != nullptr && g_settings_schema_has_key(schema, "icon-theme")) {
        GObjectPtr<GSettings> settings(g_settings_new_full(schema, nullptr, nullptr));
        GChars value(g_settings_get_string(settings.get(), "icon-theme"));
        if (value && *value)
            name = value.get();
    }
    if (schema != nullptr)
        g_settings_schema_unref(schema);
    return name;
}

// The theme and every icon mapped so far, for the life of the process.
struct ThemeState {
    GObjectPtr<GtkIconTheme> theme;
    // Keyed by the icon's GIO string with the kind's digit after it. Adding entries never moves
    // those already in the map, so a reference handed out by IconForEntry holds until UseIconTheme
    // clears it.
    std::unordered_map<std::string, MappedIcon> icons;
};

ThemeState& State()
{
    static ThemeState state;
    return state;
}

GtkIconTheme* Theme()
{
    // Made at the first lookup, and again at the first one after UseIconTheme has dropped the
    // theme.
    ThemeState& state = State();
    if (!state.theme) {
        state.theme.reset(gtk_icon_theme_new());
        gtk_icon_theme_set_custom_theme(state.theme.get(), DesktopThemeName().c_str());
    }
    return state.theme.get();
}

// The pixbuf at exactly 32 x 32, with alpha: a smaller one centred, a larger one fitted.
GObjectPtr<GdkPixbuf> Normalised(GdkPixbuf* loaded)
{
    // This makes a new pixbuf of four bytes a pixel, which Map's step of 4 relies on; `loaded`
    // itself is left as it was. FALSE means no colour is turned transparent.
    GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0));
    int width = gdk_pixbuf_get_width(pixbuf.get()), height = gdk_pixbuf_get_height(pixbuf.get());
    if (width == kIconPixels && height == kIconPixels)
        return pixbuf;
    if (width > kIconPixels || height > kIconPixels) {
        // The longer side becomes 32 and the other keeps the proportion, rounded: 128 x 64 gives a
        // scale of 0.25 and 32 x 16. A 200 x 1 image would round to a height of 0, so each side is
        // held to at least 1.
        const double scale = double(kIconPixels) / std::max(width, height);
        width = std::max(1, int(width * scale + 0.5));
        height = std::max(1, int(height * scale + 0.5));
        pixbuf.reset(gdk_pixbuf_scale_simple(pixbuf.get(), width, height, GDK_INTERP_BILINEAR));
    }
    GObjectPtr<GdkPixbuf> canvas(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kIconPixels, kIconPixels));
    // A new pixbuf's pixels are uninitialised. Zero is fully transparent, so the margins map to
    // the transparent entry.
    gdk_pixbuf_fill(canvas.get(), 0);
    // A 32 x 16 picture lands at (0, 8). With an odd remainder the extra pixel goes to the right
    // or the bottom.
    gdk_pixbuf_copy_area(pixbuf.get(), 0, 0, width, height, canvas.get(),
                         (kIconPixels - width) / 2, (kIconPixels - height) / 2);
    return canvas;
}

MappedIcon Map(GdkPixbuf* loaded)
{
    const GObjectPtr<GdkPixbuf> pixbuf = Normalised(loaded);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
    // Rows may be padded, so each is found by the stride, not by 32 * 4.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    MappedIcon icon;
    for (int y = 0; y < kIconPixels; ++y) {
        const guchar* p = pixels + std::ptrdiff_t(stride) * y;
        for (int x = 0; x < kIconPixels; ++x, p += 4)
            icon[kIconPixels * y + x] = PaletteIndex(p[0], p[1], p[2], p[3]);
    }
    return icon;
}

// The entry's icon in the theme, then the theme's generic icon, then a built-in one.
MappedIcon LookUp(GIcon* icon, IconKind kind)
{
    GtkIconTheme* theme = Theme();
    const auto flags = GTK_ICON_LOOKUP_FORCE_SIZE;
    GObjectPtr<GtkIconInfo> info(icon ? gtk_icon_theme_lookup_by_gicon(theme, icon, kIconPixels, flags)
                                      : nullptr);
    if (!info) {
        const char* generic = kind == IconKind::kFolder ? "folder" : "application-x-generic";
        info.reset(gtk_icon_theme_lookup_icon(theme, generic, kIconPixels, flags));
    }
    // A file that fails to load gives null, as a failed lookup does, and both end at the built-in
    // icon.
    GObjectPtr<GdkPixbuf> pixbuf(info ? gtk_icon_info_load_icon(info.get(), nullptr) : nullptr);
    return pixbuf ? Map(pixbuf.get()) : BuiltinIcon(kind);
}

// GIO's icon for the entry: a link shows its target's, a broken link its own.
GObjectPtr<GIcon> EntryIcon(const std::string& path)
{
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_ICON,
                                                 G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    GIcon* icon = info ? g_file_info_get_icon(info.get()) : nullptr;
    // The info owns the icon it returns and is released on return, so the caller needs a reference
    // of its own.
    return GObjectPtr<GIcon>(icon ? G_ICON(g_object_ref(icon)) : nullptr);
}

IconKind KindOf(const std::string& path, const struct stat& link)
{
    struct stat target;
    // stat fails on a broken link, and the link's own status then makes it kOther.
    const struct stat& st = stat(path.c_str(), &target) == 0 ? target : link;
    if (S_ISDIR(st.st_mode))
        return IconKind::kFolder;
    return S_ISREG(st.st_mode) ? IconKind::kDocument : IconKind::kOther;
}

}  // namespace

const MappedIcon& IconForEntry(const std::string& path, IconKind kind)
{
    const GObjectPtr<GIcon> icon = EntryIcon(path);
    GChars name(icon ? g_icon_to_string(icon.get()) : nullptr);
    std::string key = name ? name.get() : "";
    // The kind is part of the key because LookUp's fallbacks depend on it: one icon name missing
    // from the theme gives a folder and a document different pictures.
    key += char('0' + int(kind));
    auto& icons = State().icons;
    auto found = icons.find(key);
    if (found == icons.end())
        found = icons.emplace(std::move(key), LookUp(icon.get(), kind)).first;
    return found->second;
}

void UseIconTheme(const std::vector<std::string>& search_path, const std::string& theme_name)
{
    ThemeState& state = State();
    // The keys do not name the theme, so icons mapped from the old one must go with it.
    state.icons.clear();
    state.theme.reset();
    // With no search path the theme stays null, and the next Theme() call returns to the
    // desktop's.
    if (search_path.empty())
        return;
    state.theme.reset(gtk_icon_theme_new());
    std::vector<const char*> paths;
    for (const std::string& path : search_path)
        paths.push_back(path.c_str());
    gtk_icon_theme_set_search_path(state.theme.get(), paths.data(), int(paths.size()));
    gtk_icon_theme_set_custom_theme(state.theme.get(), theme_name.c_str());
}

status_t BNodeInfo::GetTrackerIcon(const entry_ref* ref, BBitmap* icon, icon_size which)
{
    // Bounds are inclusive, so a bitmap 32 pixels wide has an IntegerWidth of 31.
    if (ref == nullptr || icon == nullptr || which != B_LARGE_ICON ||
        icon->InitCheck() != B_OK || icon->ColorSpace() != B_CMAP8 ||
        icon->Bounds().IntegerWidth() != kIconPixels - 1 ||
        icon->Bounds().IntegerHeight() != kIconPixels - 1)
        return B_BAD_VALUE;
    const BPath path(ref);
    if (path.InitCheck() != B_OK)
        return path.InitCheck();
    struct stat link;
    if (lstat(path.Path(), &link) != 0)
        return StatusFromErrno(errno);
    // A thumbnail is mapped anew each time; only theme icons are kept.
    const GObjectPtr<GdkPixbuf> thumbnail = EntryThumbnail(path.Path(), link);
    const MappedIcon thumbnail_icon = thumbnail ? Map(thumbnail.get()) : MappedIcon{};
    // Both choices are lvalues of one type, so this binds to the local or the cached icon without
    // a copy. KindOf and the theme are consulted only when there is no thumbnail.
    const MappedIcon& mapped =
        thumbnail ? thumbnail_icon : IconForEntry(path.Path(), KindOf(path.Path(), link));
    auto* bits = static_cast<uint8*>(icon->Bits());
    // Copied by rows, since the bitmap's BytesPerRow may be more than 32.
    for (int y = 0; y < kIconPixels; ++y)
        std::memcpy(bits + std::ptrdiff_t(icon->BytesPerRow()) * y, mapped.data() + kIconPixels * y,
                    kIconPixels);
    return B_OK;
}
