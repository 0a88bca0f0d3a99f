// ThemeIcons.cpp: GtkIconTheme lookups with their generic fallbacks, mapped once per process.
#include "platform/linux/icon/ThemeIcons.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/SmallFile.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/IconThemeName.h"
#include "platform/linux/icon/ImageBounds.h"
#include "platform/linux/icon/ImageEnd.h"
#include "platform/linux/icon/LoadError.h"
#include "platform/linux/icon/ThemeCaches.h"
#include "platform/linux/icon/PaletteIcon.h"
#include "platform/linux/icon/Emblems.h"
#include "platform/linux/icon/FileManagerTheme.h"
#include "platform/linux/icon/SvgDrawing.h"
#include "platform/linux/icon/ViewBackground.h"

namespace {

// The theme, its name, every icon looked up so far (none: the theme has neither the names
// nor the generic icon) and the caches found well-formed, for the life of the process.
struct ThemeState {
    GObjectPtr<GtkIconTheme> theme;
    std::string name;
    std::unordered_map<std::string, std::optional<MappedIcon>> icons;
    ThemeCaches caches;
    // The SVG icons (their bytes' SHA-256 and the size drawn) whose drawing ran out of its
    // time: the same bytes would again, so each costs that time once a run, not once an entry.
    std::unordered_set<std::string> drawn_too_long;
    // The colour of the file manager's view, once read.
    std::optional<OpaqueColour> background;
};

ThemeState& State()
{
    static ThemeState state;
    return state;
}

// Checks the caches GTK is about to map for the theme (see ThemeCaches), before each
// look-up, since GTK loads the theme at its first and reloads what has changed later.

// The theme icon that stands in for an entry of `kind` whose names the theme lacks: the
// user's file manager's.
const char* GenericName(IconKind kind)
{
    if (kind == IconKind::kFolder)
        return "folder";
    const char* own = UsersProfile().generic_file_icon;
    return own != nullptr ? own : "application-x-generic";
}

// GIO's names and the generic icon that stands in when the theme has none of them, and the
// emblems drawn over it.
std::string CacheKey(GIcon* names, IconKind kind, const Emblems& emblems)
{
    const GChars text(names ? g_icon_to_string(names) : nullptr);
    std::string key = text ? text.get() : "";
    key += std::string("\n") + GenericName(kind);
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
// Fails with the status of LookUpIcon.
status_t Find(GIcon* names, IconKind kind, GObjectPtr<GtkIconInfo>* info)
{
    GtkIconTheme* theme = FileManagerIconTheme();
    if (names != nullptr) {
        const status_t found = LookUpIcon(theme, names, kIconSize, info);
        if (found != B_OK || *info)
            return found;
    }
    return LookUpNamedIcon(theme, GenericName(kind), kIconSize, info);
}

// The key under which a theme holds its witness: a second GtkIconTheme of the same name
// and search path, which reads the theme's folders, index files and caches on its own.
constexpr char kWitnessKey[] = "quessel-witness";

// A new theme named `name`, on `search_path` (null: GTK's own), with its witness.
GObjectPtr<GtkIconTheme> NewTheme(const std::vector<std::string>* search_path,
                                  const std::string& name)
{
    GObjectPtr<GtkIconTheme> themes[2];
    for (GObjectPtr<GtkIconTheme>& theme : themes) {
        theme.reset(gtk_icon_theme_new());
        if (search_path != nullptr) {
            std::vector<const char*> paths;
            for (const std::string& path : *search_path)
                paths.push_back(path.c_str());
            gtk_icon_theme_set_search_path(theme.get(), paths.data(), int(paths.size()));
        }
        gtk_icon_theme_set_custom_theme(theme.get(), name.c_str());
    }
    g_object_set_data_full(G_OBJECT(themes[0].get()), kWitnessKey, themes[1].release(),
                           g_object_unref);
    return std::move(themes[0]);
}

// Whether two look-ups found the same file at the same size (or both nothing).
bool SameIcon(GtkIconInfo* one, GtkIconInfo* other)
{
    if (one == nullptr || other == nullptr)
        return one == other;
    return g_strcmp0(gtk_icon_info_get_filename(one), gtk_icon_info_get_filename(other)) == 0 &&
           gtk_icon_info_get_base_size(one) == gtk_icon_info_get_base_size(other) &&
           gtk_icon_info_get_base_scale(one) == gtk_icon_info_get_base_scale(other);
}

// The icon `look_up` finds in `theme`, after its caches are checked (CheckThemeCaches),
// looked up in its witness too: where the two disagree, B_IO_ERROR, since one of GTK's
// reads of the theme failed where GTK passes over what it cannot read (a theme folder, an
// index.theme, a cache, an icon folder's listing) as if it were not there.
template <class LookUp>
status_t Witnessed(GtkIconTheme* theme, GObjectPtr<GtkIconInfo>* info, const LookUp& look_up)
{
    info->reset();
    if (const status_t checked = CheckThemeCaches(theme); checked != B_OK)
        return checked;
    GObjectPtr<GtkIconInfo> found(look_up(theme));
    auto* witness = static_cast<GtkIconTheme*>(g_object_get_data(G_OBJECT(theme), kWitnessKey));
    if (witness != nullptr) {
        const GObjectPtr<GtkIconInfo> seen(look_up(witness));
        if (!SameIcon(found.get(), seen.get()))
            return B_IO_ERROR;
    }
    *info = std::move(found);
    return B_OK;
}

// B_OK for the picture GTK loaded, else the status of why it could not.
status_t Loaded(GdkPixbuf* pixbuf, GError* failure)
{
    const GErrorPtr error(failure);
    return pixbuf != nullptr ? B_OK : StatusFromGError(error.get());
}

// Called once a loader knows the image's size: notes whether that is over the pixel bound,
// and stops the loader before it holds any pixel.
void OnHeaderRead(GdkPixbufLoader* loader, int width, int height, gpointer over)
{
    *static_cast<bool*>(over) = width <= 0 || height <= 0 || std::int64_t(width) * height > kMaxImagePixels;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// Whether the raster image `bytes` claims more pixels than the bound, by its header.
bool OverPixelBound(const std::string& bytes)
{
    constexpr std::size_t kBlock = 4096;
    const GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    bool over = false;
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(OnHeaderRead), &over);
    for (std::size_t done = 0; done < bytes.size(); done += kBlock) {
        const auto* block = reinterpret_cast<const guchar*>(bytes.data() + done);
        if (!gdk_pixbuf_loader_write(loader.get(), block, std::min(kBlock, bytes.size() - done), nullptr))
            break;
    }
    gdk_pixbuf_loader_close(loader.get(), nullptr);
    return over;
}

status_t Load(GtkIconInfo* info, const Emblems& emblems, MappedIcon* icon)
{
    GObjectPtr<GdkPixbuf> pixbuf;
    if (const status_t loaded = LoadIconPicture(info, kIconSize, &pixbuf); loaded != B_OK)
        return loaded;
    return MapWithEmblems(pixbuf.get(), FileManagerIconTheme(), emblems,
                          UsersProfile().emblems_on_picture, icon);
}

// `bytes`, a raster image, loaded as GTK loads an icon file looked up at `size` px with
// GTK_ICON_LOOKUP_FORCE_SIZE (the longer side scaled to `size`), but from memory: GTK is
// handed the bytes already read, never the file to open again.
status_t LoadedRaster(const std::string& bytes, int size, GObjectPtr<GdkPixbuf>* picture)
{
    GBytes* data = g_bytes_new(bytes.data(), bytes.size());
    const GObjectPtr<GIcon> loadable(g_bytes_icon_new(data));
    g_bytes_unref(data);
    const GObjectPtr<GtkIconInfo> info(gtk_icon_theme_lookup_by_gicon(
        FileManagerIconTheme(), loadable.get(), size, GTK_ICON_LOOKUP_FORCE_SIZE));
    if (!info)
        return B_NO_MEMORY;
    GError* failure = nullptr;
    picture->reset(gtk_icon_info_load_icon(info.get(), &failure));
    return Loaded(picture->get(), failure);
}

// The SVG icon `bytes` drawn at `size` by the helper (SvgDrawing.h) into `*picture`, with
// `*drawn` the drawing's status (DrawSvg); one whose drawing ran out of its time before is
// not drawn again. The status of a helper that could not be run or ended without an answer.
status_t DrawnIcon(const std::string& bytes, int size, GObjectPtr<GdkPixbuf>* picture,
                   status_t* drawn)
{
    const GChars digest(g_compute_checksum_for_data(
        G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
    const std::string key = std::string(digest.get()) + " " + std::to_string(size);
    auto& drawn_too_long = State().drawn_too_long;
    if (drawn_too_long.count(key) != 0) {
        *drawn = StatusFromErrno(ETIMEDOUT);
        return B_OK;
    }
    if (const status_t ran = DrawSvg(bytes, SvgFit::kIcon, nullptr, picture, drawn, size); ran != B_OK)
        return ran;
    if (*drawn == StatusFromErrno(ETIMEDOUT))
        drawn_too_long.insert(key);
    return B_OK;
}

}  // namespace

status_t CheckThemeCaches(GtkIconTheme* theme)
{
    gchar** paths = nullptr;
    gint count = 0;
    gtk_icon_theme_get_search_path(theme, &paths, &count);
    const std::vector<std::string> search_path(paths, paths + count);
    g_strfreev(paths);
    ThemeState& state = State();
    return state.caches.Check(Files(), search_path, state.name);
}

status_t ReadIconFile(const char* path, IconFile* file)
{
    file->vector = g_str_has_suffix(path, ".svg") || g_str_has_suffix(path, ".svgz");
    const std::size_t limit = std::size_t(file->vector ? kMaxVectorBytes : kMaxImageBytes);
    return ReadSizedFile(Files(), path, limit, file->bytes);
}

status_t DrawIconFile(const IconFile& file, int size, GObjectPtr<GdkPixbuf>* picture,
                      status_t* drawn)
{
    KeepVectorFormatsOut();
    picture->reset();
    *drawn = B_OK;
    if (!ReachesImageEnd(file.bytes))
        *drawn = B_IO_ERROR;
    else if (file.vector)
        return DrawnIcon(file.bytes, size, picture, drawn);
    else if (OverPixelBound(file.bytes))
        *drawn = StatusFromErrno(EFBIG);
    else
        *drawn = LoadedRaster(file.bytes, size, picture);
    return B_OK;
}

status_t LoadIconPicture(GtkIconInfo* info, int size, GObjectPtr<GdkPixbuf>* picture)
{
    const char* path = gtk_icon_info_get_filename(info);
    if (path == nullptr) {  // nothing on disk: GTK's own picture
        GError* failure = nullptr;
        picture->reset(gtk_icon_info_load_icon(info, &failure));
        return Loaded(picture->get(), failure);
    }
    IconFile file;
    if (const status_t read = ReadIconFile(path, &file); read != B_OK)
        return read;
    status_t drawn = B_OK;
    if (const status_t ran = DrawIconFile(file, size, picture, &drawn); ran != B_OK)
        return ran;
    return drawn;
}

status_t CheckFileManagerIconTheme()
{
    ThemeState& state = State();
    if (state.theme)
        return B_OK;
    std::string name;
    if (const status_t read = FileManagerIconThemeName(UsersProfile(), &name); read != B_OK)
        return read;
    state.name = std::move(name);
    state.theme = NewTheme(nullptr, state.name);
    return B_OK;
}

status_t CheckFileManagerViewBackground()
{
    ThemeState& state = State();
    if (state.background)
        return B_OK;
    // The colour is kept: it must be the chosen file manager's, not a stand-in's.
    if (const status_t chosen = CheckUsersFileManager(); chosen != B_OK)
        return chosen;
    const FileManager manager = UsersFileManager();
    OpaqueColour background;
    if (const status_t read = ReadViewBackground(Files(), manager,
                                                 DesktopViewBackgroundSources(manager), &background);
        read != B_OK)
        return read;
    state.background = background;
    return B_OK;
}

OpaqueColour FileManagerViewBackground()
{
    return State().background.value_or(OpaqueColour{});
}

GtkIconTheme* FileManagerIconTheme()
{
    CheckFileManagerIconTheme();
    return State().theme.get();
}

status_t LookUpIcon(GtkIconTheme* theme, GIcon* names, int size, GObjectPtr<GtkIconInfo>* info)
{
    return Witnessed(theme, info, [names, size](GtkIconTheme* in) {
        return gtk_icon_theme_lookup_by_gicon(in, names, size, GTK_ICON_LOOKUP_FORCE_SIZE);
    });
}

status_t LookUpNamedIcon(GtkIconTheme* theme, const char* name, int size,
                         GObjectPtr<GtkIconInfo>* info)
{
    return Witnessed(theme, info, [name, size](GtkIconTheme* in) {
        return gtk_icon_theme_lookup_icon(in, name, size, GTK_ICON_LOOKUP_FORCE_SIZE);
    });
}

status_t ThemeIcon(GIcon* names, IconKind kind, const Emblems& emblems, const MappedIcon** icon)
{
    std::string key = CacheKey(names, kind, emblems);
    auto& icons = State().icons;
    auto found = icons.find(key);
    if (found == icons.end()) {
        std::optional<MappedIcon> mapped;
        GObjectPtr<GtkIconInfo> info;
        if (const status_t found_info = Find(names, kind, &info); found_info != B_OK)
            return found_info;
        if (info) {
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
    state.drawn_too_long.clear();
    state.theme.reset();
    state.caches.ThemeMadeAnew();
    state.background.reset();
    if (search_path.empty())
        return;
    state.background = OpaqueColour{};
    state.name = theme_name;
    state.theme = NewTheme(&search_path, theme_name);
}
