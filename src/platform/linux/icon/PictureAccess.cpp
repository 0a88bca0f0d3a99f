// PictureAccess.cpp: a picture's file and the folders above it, looked at for what others
// may do.
#include "platform/linux/icon/PictureAccess.h"

#include <string>

#include "platform/linux/GObjectPtr.h"

namespace {

// Whether others may pass through every folder above the absolute, link-free `path`.
bool FoldersOpenToAll(FileSystem& files, std::string path)
{
    struct stat st;
    do {
        path.resize(path.rfind('/'));
        const char* folder = path.empty() ? "/" : path.c_str();
        if (files.Lstat(folder, &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_IXOTH) == 0)
            return false;
    } while (!path.empty());
    return true;
}

}  // namespace

bool ReadableByAll(FileSystem& files, const char* path, const struct stat* read)
{
    const GChars real(files.RealPath(path));
    struct stat st;
    if (!real || real.get()[0] != '/' || files.Lstat(real.get(), &st) != 0 ||
        !S_ISREG(st.st_mode) || (st.st_mode & S_IROTH) == 0)
        return false;
    if (read != nullptr && (st.st_dev != read->st_dev || st.st_ino != read->st_ino))
        return false;
    return FoldersOpenToAll(files, real.get());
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
