// PictureAccess.cpp: a picture's file and the folders above it, looked at for what others
// may do.
#include "platform/linux/icon/PictureAccess.h"

#include <sys/xattr.h>

#include <cerrno>
#include <string>

#include "platform/linux/GObjectPtr.h"

namespace {

// The status of a look that failed with `error`: none where it found nothing there (the
// file or a folder gone, or a link put in its way since), which only makes the picture
// count as private.
status_t LookFailure(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ELOOP ? B_OK : StatusFromErrno(error);
}

// Sets `*open` to whether others may do `what` (S_IROTH, S_IXOTH) with what is at `path`,
// which must be of the type `type`, by its permission bits, with no access list naming a
// user or group it may treat otherwise; `*st` to its lstat. The status of a failed look
// (LookFailure). The list is read directly, not through the seam.
status_t OpenToOthers(FileSystem& files, const char* path, mode_t type, mode_t what,
                      struct stat* st, bool* open)
{
    *open = false;
    if (files.Lstat(path, st) != 0)
        return LookFailure(errno);
    if ((st->st_mode & S_IFMT) != type || (st->st_mode & what) == 0 ||
        lgetxattr(path, "system.posix_acl_access", nullptr, 0) >= 0)
        return B_OK;
    *open = errno == ENODATA || errno == ENOTSUP;
    return *open ? B_OK : LookFailure(errno);
}

}  // namespace

status_t ReadableByAll(FileSystem& files, const char* path, const struct stat* read, bool* open)
{
    *open = false;
    const GChars real(files.RealPath(path));
    if (!real)
        return LookFailure(errno);
    if (real.get()[0] != '/')
        return B_OK;
    struct stat st;
    if (const status_t looked = OpenToOthers(files, real.get(), S_IFREG, S_IROTH, &st, open);
        looked != B_OK || !*open)
        return looked;
    if (read != nullptr && (st.st_dev != read->st_dev || st.st_ino != read->st_ino)) {
        *open = false;
        return B_OK;
    }
    for (std::string folder = real.get(); *open && !folder.empty();) {
        folder.resize(folder.rfind('/'));
        if (const status_t looked = OpenToOthers(files, folder.empty() ? "/" : folder.c_str(),
                                                 S_IFDIR, S_IXOTH, &st, open);
            looked != B_OK)
            return looked;
    }
    return B_OK;
}

status_t IconReadableByAll(FileSystem& files, GIcon* names, bool* open)
{
    *open = names == nullptr || G_IS_THEMED_ICON(names);
    if (!G_IS_FILE_ICON(names))
        return B_OK;
    const GChars path(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(names))));
    return path ? ReadableByAll(files, path.get(), nullptr, open) : B_OK;
}
