// TrackerIcon.cpp: picks the icon a GTK file manager shows for an entry and hands it over.
#include <gio/gio.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/Bitmap.h"
#include "platform/NodeInfo.h"
#include "platform/Path.h"
#include "platform/linux/icon/BuiltinIcons.h"
#include "platform/linux/icon/LoadError.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/PaletteIcon.h"
#include "platform/linux/icon/ThemeIcons.h"
#include "platform/linux/icon/Thumbnail.h"

namespace {

// GIO's icon names and file type: everything the choice of a theme icon needs.
constexpr char kEntryAttributes[] =
    G_FILE_ATTRIBUTE_STANDARD_ICON "," G_FILE_ATTRIBUTE_STANDARD_TYPE;

// What GIO knows of the entry at `file`, in one query: its icon names and type, following a
// link (a broken link keeps its own). Where the file manager would draw a thumbnail, the
// entry is a regular file and the query asks the thumbnail's attributes in place of the
// icon, without following links as that look-up wants (for a file, that changes nothing).
// A query that fails (a stat of GIO's failing, the entry gone) is the status of its error.
status_t EntryInfo(GFile* file, bool thumbnails, GObjectPtr<GFileInfo>* info)
{
    static const std::string with_thumbnail =
        std::string(G_FILE_ATTRIBUTE_STANDARD_TYPE) + "," + kThumbnailAttributes;
    const char* attributes = thumbnails ? with_thumbnail.c_str() : kEntryAttributes;
    const GFileQueryInfoFlags flags =
        thumbnails ? G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS : G_FILE_QUERY_INFO_NONE;
    GError* failure = nullptr;
    info->reset(g_file_query_info(file, attributes, flags, nullptr, &failure));
    const GErrorPtr error(failure);
    if (!*info)
        return StatusFromGError(error.get());
    // A stat GIO was refused (EACCES) gives no error but an answer without the type.
    return g_file_info_has_attribute(info->get(), G_FILE_ATTRIBUTE_STANDARD_TYPE) ? B_OK
                                                                                  : B_PERMISSION_DENIED;
}

// Fills in a regular file's icon names as GIO gives them: those of its content type. Only a
// file that keeps its icon pays for them.
void SetContentTypeIcon(GFileInfo* info)
{
    const char* content_type = g_file_info_get_content_type(info);
    if (content_type == nullptr)
        return;
    const GObjectPtr<GIcon> names(g_content_type_get_icon(content_type));
    g_file_info_set_icon(info, names.get());
}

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

// The entry's icon: its thumbnail where the file manager draws one (mapped anew each
// time; only theme icons are kept), else the theme's for it, else the built-in one.
status_t EntryIcon(FileSystem& files, const char* path, const struct stat& entry,
                   MappedIcon* icon)
{
    const GObjectPtr<GFile> file(g_file_new_for_path(path));
    bool thumbnails = false;
    if (const status_t shown = ThumbnailsShown(file.get(), entry, &thumbnails); shown != B_OK)
        return shown;
    GObjectPtr<GFileInfo> info;
    if (const status_t queried = EntryInfo(file.get(), thumbnails, &info); queried != B_OK)
        return queried;
    if (thumbnails) {
        GObjectPtr<GdkPixbuf> thumbnail;
        if (const status_t made = EntryThumbnail(files, path, entry, info.get(), &thumbnail);
            made != B_OK)
            return made;
        if (thumbnail)
            return MapOntoPalette(thumbnail.get(), icon);
        SetContentTypeIcon(info.get());
    }
    const IconKind kind = KindOf(info.get());
    GIcon* names = g_file_info_has_attribute(info.get(), G_FILE_ATTRIBUTE_STANDARD_ICON)
                       ? g_file_info_get_icon(info.get())
                       : nullptr;
    const MappedIcon* themed = nullptr;
    if (const status_t found = ThemeIcon(names, kind, &themed); found != B_OK)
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
    FileSystem& files = Files();
    struct stat entry;
    if (files.Lstat(path.Path(), &entry) != 0)
        return StatusFromErrno(errno);
    MappedIcon mapped;
    if (const status_t picked = EntryIcon(files, path.Path(), entry, &mapped); picked != B_OK)
        return picked;
    auto* bits = static_cast<uint8*>(icon->Bits());
    for (int y = 0; y < kIconSize; ++y)
        std::memcpy(bits + std::ptrdiff_t(icon->BytesPerRow()) * y, mapped.data() + kIconSize * y,
                    kIconSize);
    return B_OK;
}
