// TrackerIcon.cpp: picks the icon the user's file manager shows for an entry and hands it over.
#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Bitmap.h"
#include "platform/NodeInfo.h"
#include "platform/Path.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/BuiltinIcons.h"
#include "platform/linux/icon/CustomIcon.h"
#include "platform/linux/icon/DesktopFileIcon.h"
#include "platform/linux/icon/Emblems.h"
#include "platform/linux/icon/FileManagers.h"
#include "platform/linux/icon/SpecialFolders.h"
#include "platform/linux/icon/ThemeIcons.h"
#include "platform/linux/icon/Thumbnail.h"
#include "platform/linux/icon/ThumbnailScaling.h"

namespace {

// GIO's icon names, file type, content type and size: everything the choice of a theme
// icon needs.
constexpr char kEntryAttributes[] = G_FILE_ATTRIBUTE_STANDARD_ICON
    "," G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE
    "," G_FILE_ATTRIBUTE_STANDARD_SIZE;

// A desktop file larger than this is not read for its icon: real ones are a few kilobytes.
constexpr goffset kMaxDesktopFileBytes = 1 << 20;

// What GIO knows of the entry at `file`, in one query: its icon names and type, following a
// link (a broken link keeps its own), and its custom icons where the file manager shows them.
GObjectPtr<GFileInfo> EntryInfo(GFile* file, const FileManagerProfile& profile)
{
    static const std::string with_custom =
        std::string(kEntryAttributes) + "," + kCustomIconAttributes;
    const bool custom = profile.custom_icon || profile.custom_icon_name;
    return GObjectPtr<GFileInfo>(g_file_query_info(file, custom ? with_custom.c_str()
                                                                : kEntryAttributes,
                                                   G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
}

// The thumbnail's attributes of the regular file at `file`, and its type, not following
// links as that look-up wants.
GObjectPtr<GFileInfo> ThumbnailInfo(GFile* file)
{
    static const std::string attributes =
        std::string(G_FILE_ATTRIBUTE_STANDARD_TYPE) + "," + kThumbnailAttributes;
    return GObjectPtr<GFileInfo>(g_file_query_info(
        file, attributes.c_str(), G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr));
}

// The kind of a link's target by GIO's type, else of the entry itself by its mode.
IconKind KindOf(GFileInfo* info, mode_t mode)
{
    const GFileType type = info ? g_file_info_get_file_type(info) : G_FILE_TYPE_UNKNOWN;
    if (type == G_FILE_TYPE_DIRECTORY || (info == nullptr && S_ISDIR(mode)))
        return IconKind::kFolder;
    if (type == G_FILE_TYPE_REGULAR || (info == nullptr && S_ISREG(mode)))
        return IconKind::kDocument;
    return IconKind::kOther;
}

// The entry as the file manager draws it: the file whose thumbnail stands for it (a link's
// target, where the file manager follows links for thumbnails) and the emblem over it.
struct Shown {
    std::string path;
    struct stat st;
    Emblems emblems;
    bool broken_link;
};

Shown ShownEntry(const char* path, const struct stat& entry, const FileManagerProfile& profile)
{
    Shown shown{path, entry, {}, false};
    if (!S_ISLNK(entry.st_mode))
        return shown;
    struct stat target;
    const GChars real(stat(path, &target) == 0 ? realpath(path, nullptr) : nullptr);
    if (!real) {
        shown.emblems = profile.broken_link_emblems;
        shown.broken_link = true;
        return shown;
    }
    shown.emblems = profile.link_emblems;
    if (profile.thumbnail_link_targets) {
        shown.path = real.get();
        shown.st = target;
    }
    return shown;
}

// The thumbnail the file manager draws for the shown file; null where it draws none.
GObjectPtr<GdkPixbuf> ShownThumbnail(const Shown& shown)
{
    const GObjectPtr<GFile> file(g_file_new_for_path(shown.path.c_str()));
    if (!ThumbnailsShown(file.get(), shown.st))
        return nullptr;
    const GObjectPtr<GFileInfo> info = ThumbnailInfo(file.get());
    return info ? EntryThumbnail(shown.path, shown.st, info.get()) : nullptr;
}

// The icon names the theme is asked for: a custom icon's, the file manager's own for a
// broken link, a desktop file or a special folder, else GIO's (null where GIO has none).
GObjectPtr<GIcon> IconNames(const char* path, const Shown& shown, GFileInfo* info,
                            CustomIcon& custom, const FileManagerProfile& profile)
{
    if (custom.names)
        return std::move(custom.names);
    if (shown.broken_link && profile.broken_link_icon != nullptr)
        return GObjectPtr<GIcon>(g_themed_icon_new(profile.broken_link_icon));
    GIcon* names = info && g_file_info_has_attribute(info, G_FILE_ATTRIBUTE_STANDARD_ICON)
                       ? g_file_info_get_icon(info)
                       : nullptr;
    const GFileType type = info ? g_file_info_get_file_type(info) : G_FILE_TYPE_UNKNOWN;
    if (type == G_FILE_TYPE_DIRECTORY) {
        if (GObjectPtr<GIcon> special = SpecialFolderIcon(path, names, profile))
            return special;
    }
    if (type == G_FILE_TYPE_REGULAR && profile.desktop_file_icons &&
        g_file_info_get_size(info) <= kMaxDesktopFileBytes) {
        if (GObjectPtr<GIcon> own = DesktopFileIcon(path, g_file_info_get_content_type(info)))
            return own;
    }
    return GObjectPtr<GIcon>(names ? G_ICON(g_object_ref(names)) : nullptr);
}

// The entry's icon as `profile`'s file manager draws it: a custom picture, its thumbnail
// (both mapped anew each time; only theme icons are kept), else the theme's icon for it,
// else the built-in one, with the emblem over any of them.
status_t EntryIcon(const char* path, const struct stat& entry, const FileManagerProfile& profile,
                   MappedIcon* icon)
{
    const Shown shown = ShownEntry(path, entry, profile);
    const GObjectPtr<GFile> file(g_file_new_for_path(path));
    const GObjectPtr<GFileInfo> info = EntryInfo(file.get(), profile);
    CustomIcon custom = info ? CustomIconOf(info.get(), profile) : CustomIcon{};
    if (custom.picture)
        return MapWithEmblems(custom.picture.get(), FileManagerIconTheme(), shown.emblems,
                              profile.emblems_on_picture, icon);
    if (!custom.names) {
        if (GObjectPtr<GdkPixbuf> thumbnail = ShownThumbnail(shown)) {
            if (profile.thumbnails_scaled_at_centres)
                thumbnail = ScaledAtCentres(thumbnail.get(), kIconSize);
            if (!thumbnail)
                return B_NO_MEMORY;
            return MapWithEmblems(thumbnail.get(), FileManagerIconTheme(), shown.emblems,
                                  profile.emblems_on_picture, icon);
        }
    }
    const IconKind kind = KindOf(info.get(), entry.st_mode);
    const GObjectPtr<GIcon> names = IconNames(path, shown, info.get(), custom, profile);
    const MappedIcon* themed = nullptr;
    if (const status_t found = ThemeIcon(names.get(), kind, shown.emblems, &themed); found != B_OK)
        return found;
    *icon = themed ? *themed : BuiltinIcon(kind);
    return B_OK;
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
    struct stat entry;
    if (lstat(path.Path(), &entry) != 0)
        return StatusFromErrno(errno);
    MappedIcon mapped;
    if (const status_t picked = EntryIcon(path.Path(), entry, UsersProfile(), &mapped);
        picked != B_OK)
        return picked;
    auto* bits = static_cast<uint8*>(icon->Bits());
    for (int y = 0; y < kIconSize; ++y)
        std::memcpy(bits + std::ptrdiff_t(icon->BytesPerRow()) * y, mapped.data() + kIconSize * y,
                    kIconSize);
    return B_OK;
}
