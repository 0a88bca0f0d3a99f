// ThumbnailCache.h: writes thumbnails into the shared thumbnail cache the way thumbnailers
// do (the cache GLib uses: $XDG_CACHE_HOME/thumbnails), for tests and benchmarks.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/linux/GObjectPtr.h"

// The cache's folders: thumbnails of up to 128 and 256 pixels, and failure records.
constexpr const char* kNormalThumbnails = "normal";
constexpr const char* kLargeThumbnails = "large";
constexpr const char* kFailedThumbnails = "fail/gnome-thumbnail-factory";

// Saves `picture` in the cache's `folder` as the thumbnail of the file at `path` as the
// file is now: named by the MD5 of its URI, holding the URI and the modification time; in
// the cache under `cache` (a program's XDG_CACHE_HOME), by default this process's.
// Returns the thumbnail's path, or "" when it could not be written.
inline std::string CacheThumbnail(const char* folder, const std::string& path, GdkPixbuf* picture,
                                  const std::string& cache = g_get_user_cache_dir())
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return "";
    const GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    const GChars uri(g_file_get_uri(file.get()));
    const GChars md5(g_compute_checksum_for_string(G_CHECKSUM_MD5, uri.get(), -1));
    const std::filesystem::path dir =
        std::filesystem::path(cache) / "thumbnails" / folder;
    std::filesystem::create_directories(dir);
    const std::string name = (dir / (std::string(md5.get()) + ".png")).string();
    const std::string mtime = std::to_string(st.st_mtime);
    const bool saved = gdk_pixbuf_save(picture, name.c_str(), "png", nullptr, "tEXt::Thumb::URI",
                                       uri.get(), "tEXt::Thumb::MTime", mtime.c_str(), nullptr);
    return saved ? name : "";
}
