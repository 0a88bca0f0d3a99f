// ShownThumbnail.cpp: which file's thumbnail stands for an entry, and that thumbnail made
// ready to map.
#include "platform/linux/icon/ShownThumbnail.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/linux/icon/Emblems.h"
#include "platform/linux/icon/EntryQuery.h"
#include "platform/linux/icon/LoadError.h"
#include "platform/linux/icon/ThumbnailScaling.h"
#include "point/PointFormat.h"

namespace {

// Whether a failed look at a link's target means the link is broken: the target is not
// there, or the way to it is not a way. Anything else is a failed read.
bool Dangles(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG;
}

// `attributes` without those GIO opens a regular file to tell (its content type, its
// icons), and with its fast content type, type and size instead; empty where it asks for
// none of them.
std::string FastAttributes(const char* attributes)
{
    std::string fast;
    bool slow = false;
    const std::unique_ptr<char*, decltype(&g_strfreev)> names(g_strsplit(attributes, ",", -1),
                                                             &g_strfreev);
    for (char** name = names.get(); *name != nullptr; ++name) {
        if (std::strcmp(*name, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE) == 0 ||
            std::strcmp(*name, G_FILE_ATTRIBUTE_STANDARD_ICON) == 0 ||
            std::strcmp(*name, G_FILE_ATTRIBUTE_STANDARD_SYMBOLIC_ICON) == 0)
            slow = true;
        else
            fast += std::string(*name) + ",";
    }
    if (!slow)
        return "";
    return fast + G_FILE_ATTRIBUTE_STANDARD_FAST_CONTENT_TYPE "," G_FILE_ATTRIBUTE_STANDARD_TYPE
                  "," G_FILE_ATTRIBUTE_STANDARD_SIZE;
}

// GIO's answer for `attributes` of `file`, as it gives it.
status_t QueriedByGio(GFile* file, const char* attributes, GFileQueryInfoFlags flags,
                      GObjectPtr<GFileInfo>* info)
{
    GError* failure = nullptr;
    info->reset(g_file_query_info(file, attributes, flags, nullptr, &failure));
    const GErrorPtr error(failure);
    if (!*info)
        return StatusFromGError(error.get());
    // A stat GIO was refused (EACCES) gives no error but an answer without the type.
    return g_file_info_has_attribute(info->get(), G_FILE_ATTRIBUTE_STANDARD_TYPE)
               ? B_OK
               : B_PERMISSION_DENIED;
}

}  // namespace

status_t Queried(GFile* file, const char* attributes, GFileQueryInfoFlags flags,
                 GObjectPtr<GFileInfo>* info)
{
    const GChars path(g_file_get_path(file));
    const std::string fast = FastAttributes(attributes);
    if (!path || fast.empty())
        return QueriedByGio(file, attributes, flags, info);
    if (const status_t queried = QueriedByGio(file, fast.c_str(), flags, info); queried != B_OK)
        return queried;
    // GIO reads nothing of a folder to type it, and gives a special folder its own icon.
    if (g_file_info_get_file_type(info->get()) == G_FILE_TYPE_DIRECTORY) {
        if (const status_t queried = QueriedByGio(file, attributes, flags, info); queried != B_OK)
            return queried;
        return g_file_info_get_file_type(info->get()) == G_FILE_TYPE_DIRECTORY ? B_OK : B_IO_ERROR;
    }
    return TypeAsGioDoes(Files(), path.get(), info->get());
}

status_t ShownEntry(FileSystem& files, const char* path, const struct stat& entry,
                    const FileManagerProfile& profile, Shown* shown)
{
    *shown = Shown{path, entry, {}};
    if (!S_ISLNK(entry.st_mode))
        return B_OK;
    struct stat target;
    const GChars real(files.Stat(path, &target) == 0 ? files.RealPath(path) : nullptr);
    if (!real) {
        if (!Dangles(errno))
            return StatusFromErrno(errno);
        shown->emblems = profile.broken_link_emblems;
        shown->broken = true;
        return B_OK;
    }
    shown->emblems = profile.link_emblems;
    if (profile.thumbnail_link_targets) {
        shown->path = real.get();
        shown->st = target;
    }
    return B_OK;
}

status_t ThumbnailSource(const Shown& shown, const ThumbnailChoice& choice,
                         GObjectPtr<GFileInfo>* info, GFileInfo* known)
{
    info->reset();
    const GObjectPtr<GFile> file(g_file_new_for_path(shown.path.c_str()));
    bool thumbnails = false;
    if (const status_t asked =
            ThumbnailsShown(file.get(), shown.st, choice.preference, choice.remote, &thumbnails);
        asked != B_OK)
        return asked;
    if (!thumbnails)
        return B_OK;
    // Not following links, as the thumbnail look-up wants.
    static const std::string attributes =
        std::string(G_FILE_ATTRIBUTE_STANDARD_TYPE) + "," + kThumbnailAttributes;
    GObjectPtr<GFileInfo> found(known != nullptr ? G_FILE_INFO(g_object_ref(known)) : nullptr);
    if (const status_t queried = found ? B_OK
                                       : Queried(file.get(), attributes.c_str(),
                                                 G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, &found);
        queried != B_OK)
        return queried;
    if (choice.profile.images_only_thumbnails && !IsReadableImage(found.get()))
        return B_OK;
    *info = std::move(found);
    return B_OK;
}

bool NothingDrawnOver(const FileManagerProfile& profile, const Emblems& emblems)
{
    return profile.thumbnail_frame == ThumbnailFrame::kNone && !AnyDrawn(emblems);
}

status_t MadeThumbnail(FileSystem& files, const Shown& shown, const FileManagerProfile& profile,
                       GFileInfo* info, GObjectPtr<GdkPixbuf>* thumbnail)
{
    const status_t made =
        profile.normal_thumbnails_only
            ? NormalOnlyThumbnail(files, shown.path, shown.st, info, thumbnail)
            : EntryThumbnail(files, shown.path, shown.st, info, thumbnail,
                             profile.thumbnail_max_pixels > 0 ? profile.thumbnail_max_pixels
                                                              : kMaxImagePixels);
    if (made != B_OK || !*thumbnail || profile.thumbnail_frame != ThumbnailFrame::kNone ||
        !profile.thumbnails_scaled_at_centres)
        return made;
    *thumbnail = ScaledAtCentres(thumbnail->get(), kIconSize);
    if (*thumbnail && profile.thumbnails_over_checkerboard)
        LayOverCheckerboard(thumbnail->get());
    return *thumbnail ? B_OK : B_NO_MEMORY;
}
