// ThemeIcons.cpp: GtkIconTheme lookups with their generic fallbacks, mapped once per process.
#include "platform/linux/icon/ThemeIcons.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/Emblems.h"
#include "platform/linux/icon/FileManagerTheme.h"

namespace {

struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};

// The theme and every icon looked up so far (none: the theme has neither the names nor
// the generic icon), for the life of the process.
struct ThemeState {
    GObjectPtr<GtkIconTheme> theme;
    std::unordered_map<std::string, std::optional<MappedIcon>> icons;
};

ThemeState& State()
{
    static ThemeState state;
    return state;
}

// GIO's names and the kind, whose generic icon stands in when the theme has none of them,
// and the emblem drawn over it.
std::string CacheKey(GIcon* names, IconKind kind, const Emblems& emblems)
{
    const GChars text(names ? g_icon_to_string(names) : nullptr);
    std::string key = text ? text.get() : "";
    key += char('0' + int(kind));
    for (const Emblem& emblem : emblems) {
        if (emblem.icon_name != nullptr) {
            key += std::string("\n") + emblem.icon_name + " " + std::to_string(emblem.size) +
                   " " + std::to_string(emblem.left) + " " + std::to_string(emblem.top);
        } else if (emblem.pixels != nullptr) {
            key += "\n" + std::to_string(reinterpret_cast<std::uintptr_t>(emblem.pixels)) + " " +
                   std::to_string(emblem.left) + " " + std::to_string(emblem.top);
        }
    }
    return key;
}

// The theme's icon for the names, else its generic icon for the kind; none without either.
GObjectPtr<GtkIconInfo> Find(GIcon* names, IconKind kind)
{
    GtkIconTheme* theme = FileManagerIconTheme();
    const auto flags = GTK_ICON_LOOKUP_FORCE_SIZE;
    GObjectPtr<GtkIconInfo> info(
        names ? gtk_icon_theme_lookup_by_gicon(theme, names, kIconSize, flags) : nullptr);
    if (info)
        return info;
    const char* generic = kind == IconKind::kFolder ? "folder" : "application-x-generic";
    return GObjectPtr<GtkIconInfo>(gtk_icon_theme_lookup_icon(theme, generic, kIconSize, flags));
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

status_t Load(GtkIconInfo* info, const Emblems& emblems, MappedIcon* icon)
{
    GError* failure = nullptr;
    const GObjectPtr<GdkPixbuf> pixbuf(gtk_icon_info_load_icon(info, &failure));
    if (const status_t loaded = Loaded(pixbuf.get(), failure); loaded != B_OK)
        return loaded;
    if (const status_t whole = CheckWhole(info); whole != B_OK)
        return whole;
    return MapWithEmblems(pixbuf.get(), FileManagerIconTheme(), emblems,
                          UsersProfile().emblems_on_picture, icon);
}

}  // namespace

GtkIconTheme* FileManagerIconTheme()
{
    ThemeState& state = State();
    if (!state.theme) {
        state.theme.reset(gtk_icon_theme_new());
        const std::string name = FileManagerIconThemeName(UsersProfile());
        gtk_icon_theme_set_custom_theme(state.theme.get(), name.c_str());
    }
    return state.theme.get();
}

status_t ThemeIcon(GIcon* names, IconKind kind, const Emblems& emblems, const MappedIcon** icon)
{
    std::string key = CacheKey(names, kind, emblems);
    auto& icons = State().icons;
    auto found = icons.find(key);
    if (found == icons.end()) {
        std::optional<MappedIcon> mapped;
        if (const GObjectPtr<GtkIconInfo> info = Find(names, kind)) {
            mapped.emplace();
            if (const status_t loaded = Load(info.get(), emblems, &*mapped); loaded != B_OK)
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
    std::vector<const char*> paths;
    for (const std::string& path : search_path)
        paths.push_back(path.c_str());
    gtk_icon_theme_set_search_path(state.theme.get(), paths.data(), int(paths.size()));
    gtk_icon_theme_set_custom_theme(state.theme.get(), theme_name.c_str());
}
