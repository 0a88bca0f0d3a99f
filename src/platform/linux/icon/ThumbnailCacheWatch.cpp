// ThumbnailCacheWatch.cpp: the inotify watches on the thumbnail cache and the count of what
// they saw.
#include "platform/linux/icon/ThumbnailCacheWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Everything that can make a thumbnail appear, change or go, or a folder above it.
constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF |
                                   IN_MOVE_SELF | IN_ONLYDIR;

// The folders GIO looks in, each after the one it is in, from the cache folder down.
constexpr const char* kFolders[] = {
    "",          "/thumbnails",          "/thumbnails/normal",
    "/thumbnails/large", "/thumbnails/x-large", "/thumbnails/xx-large",
    "/thumbnails/fail",  "/thumbnails/fail/gnome-thumbnail-factory",
};

}  // namespace

ThumbnailCacheWatch::ThumbnailCacheWatch(const std::string& cache)
    : cache_(cache), fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    watching_ = fd_ >= 0 && !cache_.empty() && AddWatches();
}

bool ThumbnailCacheWatch::AddWatches()
{
    // A missing folder is seen made by the watch on the one it would be in, which the walk
    // down has already set.
    for (const char* folder : kFolders) {
        const std::string path = cache_ + folder;
        if (inotify_add_watch(fd_, path.c_str(), kChanges) >= 0)
            continue;
        if (errno != ENOENT)
            return false;
        if (*folder == '\0') {
            const std::size_t slash = cache_.find_last_of('/');
            const std::string parent = slash == 0 ? "/" : cache_.substr(0, slash);
            if (slash == std::string::npos || inotify_add_watch(fd_, parent.c_str(), kChanges) < 0)
                return false;
        }
    }
    return true;
}

ThumbnailCacheWatch::~ThumbnailCacheWatch()
{
    if (fd_ >= 0)
        close(fd_);
}

std::uint64_t ThumbnailCacheWatch::Changes()
{
    alignas(inotify_event) char events[4096];
    bool changed = false;
    while (fd_ >= 0 && read(fd_, events, sizeof events) > 0)
        changed = true;
    if (changed) {
        ++changes_;
        // A folder made since is watched from now on, before anyone looks in it again.
        watching_ = watching_ && AddWatches();
    }
    return changes_;
}
