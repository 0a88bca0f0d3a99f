// TrackerIcon.cpp: picks the icon the user's file manager shows for an entry and hands it over.
#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/Bitmap.h"
#include "platform/NodeInfo.h"
#include "platform/Path.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/BuiltinIcons.h"
#include "platform/linux/icon/CustomIcon.h"
#include "platform/linux/icon/DesktopEntryIcon.h"
#include "platform/linux/icon/DesktopFileIcon.h"
#include "platform/linux/icon/DolphinDrawing.h"
#include "platform/linux/icon/DolphinView.h"
#include "platform/linux/icon/NemoDrawing.h"
#include "platform/linux/icon/Emblems.h"
#include "platform/linux/icon/EntryQuery.h"
#include "platform/linux/icon/FileManagers.h"
#include "platform/linux/icon/FolderOpener.h"
#include "platform/linux/icon/ImageFormats.h"
#include "platform/linux/icon/LoadError.h"
#include "platform/linux/icon/PaletteIcon.h"
#include "platform/linux/icon/PictureAccess.h"
#include "platform/linux/icon/SpecialFolders.h"
#include "platform/linux/icon/TextPreview.h"
#include "platform/linux/icon/ThemeIcons.h"
#include "platform/linux/icon/ShownThumbnail.h"
#include "platform/linux/icon/ThumbnailsAhead.h"

namespace {

// The kind of the entry, a link's target's, by GIO's type.
IconKind KindOf(GFileInfo* info)
{
    const GFileType type = g_file_info_get_file_type(info);
    if (type == G_FILE_TYPE_DIRECTORY)
        return IconKind::kFolder;
    if (type == G_FILE_TYPE_REGULAR)
        return IconKind::kDocument;
    return IconKind::kOther;
}

// Sets `*thumbnail` to the thumbnail the file manager draws for the shown file, ready to
// map (MadeThumbnail); to null where it draws none. Taken from `ahead` where that was made
// ahead from the very same files, with `*mapped` then set to it mapped where that was done
// ahead too; `known`, where not null, is GIO's answer for the shown file with the
// attributes the look needs (ThumbnailSource). The status of what failed to be read.
status_t ShownThumbnail(FileSystem& files, const Shown& shown, const FileManagerProfile& profile,
                        const struct stat& entry, ThumbnailMadeAhead* ahead, GFileInfo* known,
                        GObjectPtr<GdkPixbuf>* thumbnail, std::optional<MappedIcon>* mapped)
{
    thumbnail->reset();
    mapped->reset();
    static RemoteAnswer remote;  // the loop thread's own
    GObjectPtr<GFileInfo> info;
    if (const status_t found =
            ThumbnailSource(shown, {profile, ThumbnailPreference(), remote}, &info, known);
        found != B_OK || !info)
        return found;
    if (ahead != nullptr && ahead->info &&
        StillHolds(*ahead, files, profile, entry, shown, info.get())) {
        *thumbnail = std::move(ahead->thumbnail);
        *mapped = std::move(ahead->mapped);
        return B_OK;
    }
    return MadeThumbnail(files, shown, profile, info.get(), thumbnail);
}

// `thumbnail` as KDE's file manager draws it in the view its settings give, with a link's
// emblem over it, mapped.
status_t MapDolphinThumbnail(FileSystem& files, GdkPixbuf* thumbnail, const Emblems& emblems,
                             MappedIcon* icon)
{
    DolphinViewMode view = DolphinViewMode::kIcons;
    if (const status_t read = DolphinViewOf(files, XdgFoldersOfProcess(), &view); read != B_OK)
        return read;
    PictureArea drawn;
    const GObjectPtr<GdkPixbuf> framed = DolphinThumbnail(
        thumbnail, view == DolphinViewMode::kIcons ? kDolphinIconView : kDolphinDetailsView,
        &drawn);
    if (!framed)
        return B_NO_MEMORY;
    if (const Emblem& emblem = emblems.front(); emblem.icon_name) {
        GObjectPtr<GdkPixbuf> picture;
        if (const status_t loaded = LoadEmblem(FileManagerIconTheme(), emblem.icon_name,
                                               DolphinThumbnailEmblemSize(drawn), &picture);
            loaded != B_OK)
            return loaded;
        if (picture)
            DrawThumbnailEmblem(framed.get(), drawn, picture.get());
    }
    return MapOntoPalette(framed.get(), FileManagerViewBackground(), icon);
}

// `thumbnail` as Cinnamon's file manager draws it, with a link's emblems placed from where
// its icons stand, mapped.
status_t MapNemoThumbnail(GdkPixbuf* thumbnail, const Emblems& emblems, MappedIcon* icon)
{
    const GObjectPtr<GdkPixbuf> framed = NemoThumbnail(thumbnail);
    if (!framed)
        return B_NO_MEMORY;
    if (const status_t drawn =
            DrawEmblems(FileManagerIconTheme(), emblems, kNemoIconPlace, framed.get());
        drawn != B_OK)
        return drawn;
    return MapOntoPalette(framed.get(), FileManagerViewBackground(), icon);
}

// Whether a picture file named by path cannot be drawn for the reason given, as KDE's file
// manager then draws a name the theme lacks: not there or not the user's to read, no
// regular file (a FIFO is refused, unopened by any other call), empty or a kernel file of
// no size (/proc/self/mem), or over the bounds.
bool IsUnusablePicture(status_t read)
{
    for (const int error : {ENOENT, ENOTDIR, EACCES, EPERM, ELOOP, ENAMETOOLONG, EISDIR, ENXIO,
                            ENODEV, EFBIG, ENODATA}) {
        if (read == StatusFromErrno(error))
            return true;
    }
    return read == B_BAD_TYPE;
}

// The picture file at `path` that a desktop file or a .directory names, drawn as KDE's file
// manager draws it; null where it cannot be used (IsUnusablePicture, or bytes that are no
// whole image within the bounds). Any other failed read, or a drawing helper that could
// not be run, is its status.
status_t NamedPicture(const std::string& path, GObjectPtr<GdkPixbuf>* picture)
{
    IconFile file;
    if (const status_t read = ReadIconFile(path.c_str(), &file); read != B_OK)
        return IsUnusablePicture(read) ? B_OK : read;
    status_t drawn = B_OK;
    if (const status_t ran = DrawIconFile(file, kIconSize, picture, &drawn); ran != B_OK)
        return ran;
    if (drawn == B_NO_MEMORY)
        return drawn;
    if (drawn != B_OK)
        picture->reset();
    return B_OK;
}

// Sets `*named` to the icon a desktop file's Icon= or a folder's .directory names, where
// `profile`'s file manager shows it: the picture of the file an absolute path names
// (NamedPicture) where it can be drawn, with that path, else the name, with the theme's
// "unknown" icon behind it. Neither where there is none; a failure to read the files is
// its status.
status_t DesktopEntryIconOf(const char* path, const struct stat& entry,
                            const FileManagerProfile& profile, CustomIcon* named)
{
    if (!profile.desktop_entry_icons)
        return B_OK;
    std::string file = path;
    if (S_ISDIR(entry.st_mode))
        file += "/.directory";
    else if (!S_ISREG(entry.st_mode) || !g_str_has_suffix(path, ".desktop"))
        return B_OK;
    std::string icon;
    if (const status_t read = DesktopEntryIcon(file, icon); read != B_OK || icon.empty())
        return read;
    if (icon.front() == '/') {
        if (const status_t read = NamedPicture(icon, &named->picture); read != B_OK)
            return read;
        if (named->picture) {
            named->path = icon;
            return B_OK;
        }
    }
    const char* choices[] = {icon.c_str(), "unknown", nullptr};
    named->names.reset(g_themed_icon_new_from_names(const_cast<char**>(choices), -1));
    return B_OK;
}

// `custom`'s picture with the emblems `shown` has, mapped; `*public_picture` set to whether
// every user may read the file it was read from. The status of a failed look at that.
status_t MapCustomPicture(FileSystem& files, const CustomIcon& custom, const Shown& shown,
                          const FileManagerProfile& profile, MappedIcon* icon,
                          bool* public_picture)
{
    if (const status_t looked = ReadableByAll(files, custom.path.c_str(), nullptr, public_picture);
        looked != B_OK)
        return looked;
    return MapWithEmblems(custom.picture.get(), FileManagerIconTheme(), shown.emblems,
                          profile.emblems_on_picture, icon);
}

// Sets `*icon_names` to the icon names the theme is asked for: a custom icon's, the file
// manager's own for a broken link, a desktop file or a special folder, else GIO's (null
// where GIO has none). The status of a failed read of the desktop file.
status_t IconNames(FileSystem& files, const char* path, const Shown& shown, GFileInfo* info,
                   CustomIcon& custom, const FileManagerProfile& profile,
                   GObjectPtr<GIcon>* icon_names)
{
    if (custom.names) {
        *icon_names = std::move(custom.names);
        return B_OK;
    }
    if (shown.broken && profile.broken_link_icon != nullptr) {
        icon_names->reset(g_themed_icon_new(profile.broken_link_icon));
        return B_OK;
    }
    GIcon* names = g_file_info_has_attribute(info, G_FILE_ATTRIBUTE_STANDARD_ICON)
                       ? g_file_info_get_icon(info)
                       : nullptr;
    const GFileType type = g_file_info_get_file_type(info);
    if (type == G_FILE_TYPE_DIRECTORY) {
        if ((*icon_names = SpecialFolderIcon(path, names, profile)))
            return B_OK;
    }
    if ((*icon_names = TextPreviewIcon(shown.st, g_file_info_get_content_type(info), profile,
                                       FileManagerIconTheme())))
        return B_OK;
    if (type == G_FILE_TYPE_REGULAR && profile.desktop_file_icons &&
        g_file_info_get_size(info) <= goffset(kMaxDesktopFileBytes)) {
        if (const status_t read = DesktopFileIcon(files, path, g_file_info_get_content_type(info),
                                                  icon_names);
            read != B_OK || *icon_names)
            return read;
    }
    icon_names->reset(names ? G_ICON(g_object_ref(names)) : nullptr);
    return B_OK;
}

// The entry's icon as `profile`'s file manager draws it: a custom picture, its thumbnail
// (both mapped anew each time, the thumbnail perhaps ahead by a worker; only theme icons
// are kept), else the theme's icon for it, else the built-in one, with the emblem over any
// of them; `*public_picture` set to whether every user may read the picture it was drawn
// from (theme icons are public). A failed read of any of these is its status.
status_t EntryIcon(FileSystem& files, const char* path, const struct stat& entry,
                   const FileManagerProfile& profile, ThumbnailMadeAhead* ahead,
                   MappedIcon* icon, bool* public_picture)
{
    *public_picture = false;
    Shown shown;
    if (const status_t looked = ShownEntry(files, path, entry, profile, &shown); looked != B_OK)
        return looked;
    const bool one_query = OneQuery(entry, ThumbnailPreference());
    GObjectPtr<GFileInfo> info = EntryInfoMadeAhead(ahead, profile, entry, one_query);
    if (!info) {
        const GObjectPtr<GFile> file(g_file_new_for_path(path));
        if (const status_t queried = EntryInfo(file.get(), profile, one_query, &info);
            queried != B_OK)
            return queried;
    }
    if (const status_t same = CheckSameKind(entry, info.get()); same != B_OK)
        return same;
    CustomIcon custom;
    if (const status_t read = CustomIconOf(files, info.get(), profile, &custom); read != B_OK)
        return read;
    if (custom.picture)
        return MapCustomPicture(files, custom, shown, profile, icon, public_picture);
    if (!custom.names) {
        GObjectPtr<GdkPixbuf> thumbnail;
        std::optional<MappedIcon> mapped;
        if (const status_t made = ShownThumbnail(files, shown, profile, entry, ahead,
                                                 one_query ? info.get() : nullptr, &thumbnail,
                                                 &mapped);
            made != B_OK)
            return made;
        if (thumbnail) {
            if (const status_t looked =
                    ReadableByAll(files, shown.path.c_str(), &shown.st, public_picture);
                looked != B_OK)
                return looked;
        }
        if (thumbnail && mapped && NothingDrawnOver(profile, shown.emblems)) {
            *icon = *mapped;
            return B_OK;
        }
        if (thumbnail) {
            if (profile.thumbnail_frame == ThumbnailFrame::kSoftShadow)
                return MapDolphinThumbnail(files, thumbnail.get(), shown.emblems, icon);
            if (profile.thumbnail_frame == ThumbnailFrame::kDropShadow)
                return MapNemoThumbnail(thumbnail.get(), shown.emblems, icon);
            return MapWithEmblems(thumbnail.get(), FileManagerIconTheme(), shown.emblems,
                                  profile.emblems_on_picture, icon);
        }
    }
    const IconKind kind = KindOf(info.get());
    CustomIcon named;
    if (const status_t read = DesktopEntryIconOf(path, entry, profile, &named); read != B_OK)
        return read;
    if (named.picture)
        return MapCustomPicture(files, named, shown, profile, icon, public_picture);
    GObjectPtr<GIcon> names = std::move(named.names);
    if (!names) {
        if (const status_t read = IconNames(files, path, shown, info.get(), custom, profile, &names);
            read != B_OK)
            return read;
    }
    const MappedIcon* themed = nullptr;
    if (const status_t found = ThemeIcon(names.get(), kind, shown.emblems, &themed); found != B_OK)
        return found;
    *icon = themed ? *themed : BuiltinIcon(kind);
    return IconReadableByAll(files, names.get(), public_picture);
}

}  // namespace

status_t BNodeInfo::GetTrackerIcon(const entry_ref* ref, BBitmap* icon, icon_size which)
{
    if (ref == nullptr || icon == nullptr || which != B_LARGE_ICON ||
        icon->InitCheck() != B_OK || icon->ColorSpace() != B_CMAP8 ||
        icon->Bounds().IntegerWidth() != kIconSize - 1 ||
        icon->Bounds().IntegerHeight() != kIconSize - 1)
        return B_BAD_VALUE;
    const BPath path(ref);
    if (path.InitCheck() != B_OK)
        return path.InitCheck();
    const std::unique_ptr<ThumbnailMadeAhead> ahead = TakeThumbnailMadeAhead(path.Path());
    FileSystem& files = Files();
    struct stat entry;
    if (files.Lstat(path.Path(), &entry) != 0)
        return StatusFromErrno(errno);
    if (const status_t formats = CheckImageFormats(files); formats != B_OK)
        return formats;
    if (const status_t chosen = CheckUsersFileManager(); chosen != B_OK)
        return chosen;
    if (const status_t theme = CheckFileManagerIconTheme(); theme != B_OK)
        return theme;
    if (const status_t view = CheckFileManagerViewBackground(); view != B_OK)
        return view;
    MappedIcon mapped;
    bool public_picture = false;
    if (const status_t picked = EntryIcon(files, path.Path(), entry, UsersProfile(), ahead.get(),
                                          &mapped, &public_picture);
        picked != B_OK)
        return picked;
    icon->SetPrivate(!public_picture);
    auto* bits = static_cast<uint8*>(icon->Bits());
    for (int y = 0; y < kIconSize; ++y)
        std::memcpy(bits + std::ptrdiff_t(icon->BytesPerRow()) * y, mapped.data() + kIconSize * y,
                    kIconSize);
    return B_OK;
}
