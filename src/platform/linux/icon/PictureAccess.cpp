// PictureAccess.cpp: a picture's file and the folders above it, looked at for what others
// may do.
#include "platform/linux/icon/PictureAccess.h"

#include <sys/xattr.h>

#include <cerrno>
#include <string>

#include "platform/linux/GObjectPtr.h"

namespace {

// Whether others may do `what` (S_IROTH, S_IXOTH) with what is at `path`, of the type
// `type`, by its permission bits, and no access list names a user or group it may treat
// otherwise (one that cannot be told counts as one). The list is read directly, not
// through the seam: a failure to read it only makes the picture count as private.
bool OpenToOthers(FileSystem& files, const char* path, mode_t type, mode_t what)
{
    struct stat st;
    if (files.Lstat(path, &st) != 0 || (st.st_mode & S_IFMT) != type || (st.st_mode & what) == 0)
        return false;
    return lgetxattr(path, "system.posix_acl_access", nullptr, 0) < 0 &&
           (errno == ENODATA || errno == ENOTSUP);
}

}  // namespace

bool ReadableByAll(FileSystem& files, const char* path, const struct stat* read)
{
    const GChars real(files.RealPath(path));
    if (!real || real.get()[0] != '/' || !OpenToOthers(files, real.get(), S_IFREG, S_IROTH))
        return false;
    struct stat st;
    if (read != nullptr && (files.Lstat(real.get(), &st) != 0 || st.st_dev != read->st_dev ||
                            st.st_ino != read->st_ino))
        return false;
    for (std::string folder = real.get(); !folder.empty();) {
        folder.resize(folder.rfind('/'));
        if (!OpenToOthers(files, folder.empty() ? "/" : folder.c_str(), S_IFDIR, S_IXOTH))
            return false;
    }
    return true;
}

bool IconReadableByAll(FileSystem& files, GIcon* names)
{
    if (names == nullptr || G_IS_THEMED_ICON(names))
        return true;
    if (!G_IS_FILE_ICON(names))
        return false;
    const GChars path(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(names))));
    return path && ReadableByAll(files, path.get());
}
