// ThumbnailCacheWatch.h: a watch on the thumbnail cache's folders, which tells whether any
// thumbnail or failure record there may have changed since a moment before.
#pragma once

#include <cstdint>
#include <string>

class ThumbnailCacheWatch {
public:
    // Watches (inotify) the folders GIO looks in for a thumbnail under `cache` (the user's
    // cache folder): thumbnails/ with its normal/, large/, x-large/, xx-large/ and
    // fail/gnome-thumbnail-factory/, and the folders above them up to `cache`, whose
    // watches see one of them made. Where `cache` itself is missing, its parent.
    explicit ThumbnailCacheWatch(const std::string& cache);
    ~ThumbnailCacheWatch();
    ThumbnailCacheWatch(const ThumbnailCacheWatch&) = delete;
    ThumbnailCacheWatch& operator=(const ThumbnailCacheWatch&) = delete;

    // Whether every folder there is, or the one above it that would make it, is watched;
    // once not, the count means nothing.
    bool Watching() const { return watching_; }
    // How many times something was seen to change in the watched folders (a file made,
    // written, removed, renamed or changed in its attributes, or events lost); a count that
    // is the same at two calls means nothing changed between them. A folder made since the
    // last call is watched before it returns. Never blocks.
    std::uint64_t Changes();

private:
    bool AddWatches();

    std::string cache_;
    int fd_ = -1;
    bool watching_ = false;
    std::uint64_t changes_ = 0;
};
