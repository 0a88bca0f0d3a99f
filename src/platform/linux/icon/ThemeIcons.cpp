// ThemeIcons.cpp: GtkIconTheme lookups with their generic fallbacks, mapped once per process.
#include "platform/linux/icon/ThemeIcons.h"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/linux/FileSystem.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/IconThemeName.h"
#include "platform/linux/icon/ThemeCaches.h"
#include "platform/linux/icon/PaletteIcon.h"

namespace {

struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};

// The theme, its name, every icon looked up so far (none: the theme has neither the names
// nor the generic icon) and the caches found well-formed, for the life of the process.
struct ThemeState {
    GObjectPtr<GtkIconTheme> theme;
    std::string name;
    std::unordered_map<std::string, std::optional<MappedIcon>> icons;
    ThemeCaches caches;
};

ThemeState& State()
{
    static ThemeState state;
    return state;
}

GtkIconTheme* Theme()
{
    ThemeState& state = State();
    if (!state.theme) {
        state.theme.reset(gtk_icon_theme_new());
        state.name = DesktopIconThemeName();
        gtk_icon_theme_set_custom_theme(state.theme.get(), state.name.c_str());
    }
    return state.theme.get();
}

// Checks the caches GTK is about to map for the theme (see ThemeCaches), before each
// look-up, since GTK loads the theme at its first and reloads what has changed later.
status_t CheckCaches(GtkIconTheme* theme)
{
    gchar** paths = nullptr;
    gint count = 0;
    gtk_icon_theme_get_search_path(theme, &paths, &count);
    const std::vector<std::string> search_path(paths, paths + count);
    g_strfreev(paths);
    ThemeState& state = State();
    return state.caches.Check(Files(), search_path, state.name);
}

// GIO's names and the kind, whose generic icon stands in when the theme has none of them.
std::string CacheKey(GIcon* names, IconKind kind)
{
    const GChars text(names ? g_icon_to_string(names) : nullptr);
    std::string key = text ? text.get() : "";
    key += char('0' + int(kind));
    return key;
}

// The theme's icon for the names, else its generic icon for the kind; none without either.
// Fails with the status of CheckCaches.
status_t Find(GIcon* names, IconKind kind, GObjectPtr<GtkIconInfo>* info)
{
    GtkIconTheme* theme = Theme();
    if (const status_t checked = CheckCaches(theme); checked != B_OK)
        return checked;
    const auto flags = GTK_ICON_LOOKUP_FORCE_SIZE;
    info->reset(names ? gtk_icon_theme_lookup_by_gicon(theme, names, kIconSize, flags) : nullptr);
    if (*info)
        return B_OK;
    const char* generic = kind == IconKind::kFolder ? "folder" : "application-x-generic";
    info->reset(gtk_icon_theme_lookup_icon(theme, generic, kIconSize, flags));
    return B_OK;
}

// Why an icon file could not be read or decoded.
status_t StatusFromLoadError(const GError* error)
{
    const bool file = error->domain == G_FILE_ERROR, io = error->domain == G_IO_ERROR;
    if ((file && error->code == G_FILE_ERROR_ACCES) ||
        (io && error->code == G_IO_ERROR_PERMISSION_DENIED))
        return B_PERMISSION_DENIED;
    if ((file && error->code == G_FILE_ERROR_NOENT) || (io && error->code == G_IO_ERROR_NOT_FOUND))
        return B_ENTRY_NOT_FOUND;
    if ((file && error->code == G_FILE_ERROR_NOMEM) ||
        (error->domain == GDK_PIXBUF_ERROR && error->code == GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY))
        return B_NO_MEMORY;
    return B_IO_ERROR;
}

// The image loaded whole, or the status of why it cannot be.
status_t Loaded(GdkPixbuf* pixbuf, GError* failure)
{
    const std::unique_ptr<GError, GErrorDeleter> error(failure);
    if (pixbuf != nullptr)
        return B_OK;
    return error ? StatusFromLoadError(error.get()) : B_IO_ERROR;
}

// Whether the icon's file decodes to its end. GTK loads icons at a size through
// gdk-pixbuf's incremental loader, which takes a truncated PNG for a whole one; a
// whole decode does not. A broken SVG fails in GTK's own load already.
status_t CheckWhole(GtkIconInfo* info)
{
    const char* file = gtk_icon_info_get_filename(info);
    if (file == nullptr || g_str_has_suffix(file, ".svg"))
        return B_OK;
    GError* failure = nullptr;
    const GObjectPtr<GdkPixbuf> whole(gdk_pixbuf_new_from_file(file, &failure));
    return Loaded(whole.get(), failure);
}

status_t Load(GtkIconInfo* info, MappedIcon* icon)
{
    GError* failure = nullptr;
    const GObjectPtr<GdkPixbuf> pixbuf(gtk_icon_info_load_icon(info, &failure));
    if (const status_t loaded = Loaded(pixbuf.get(), failure); loaded != B_OK)
        return loaded;
    if (const status_t whole = CheckWhole(info); whole != B_OK)
        return whole;
    return MapOntoPalette(pixbuf.get(), icon);
}

}  // namespace

status_t ThemeIcon(GIcon* names, IconKind kind, const MappedIcon** icon)
{
    std::string key = CacheKey(names, kind);
    auto& icons = State().icons;
    auto found = icons.find(key);
    if (found == icons.end()) {
        std::optional<MappedIcon> mapped;
        GObjectPtr<GtkIconInfo> info;
        if (const status_t found_info = Find(names, kind, &info); found_info != B_OK)
            return found_info;
        if (info) {
            mapped.emplace();
            if (const status_t loaded = Load(info.get(), &*mapped); loaded != B_OK)
                return loaded;  // not kept: the next entry tries again
        }
        found = icons.emplace(std::move(key), mapped).first;
    }
    *icon = found->second ? &*found->second : nullptr;
    return B_OK;
}

void UseIconTheme(const std::vector<std::string>& search_path, const std::string& theme_name)
{
    ThemeState& state = State();
    state.icons.clear();
    state.theme.reset();
    if (search_path.empty())
        return;
    state.theme.reset(gtk_icon_theme_new());
    state.name = theme_name;
    std::vector<const char*> paths;
    for (const std::string& path : search_path)
        paths.push_back(path.c_str());
    gtk_icon_theme_set_search_path(state.theme.get(), paths.data(), int(paths.size()));
    gtk_icon_theme_set_custom_theme(state.theme.get(), theme_name.c_str());
}
