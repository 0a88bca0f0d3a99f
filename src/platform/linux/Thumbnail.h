// Thumbnail.h: the picture a GTK file manager draws in place of an entry's icon, if any.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include <string>

#include "platform/linux/GObjectPtr.h"

// The thumbnail of the entry at `path`, whose lstat is `link`: a valid one from the shared
// thumbnail cache, else one made from an image gdk-pixbuf reads, at most the cache's
// normal size (128 px). Null where the file manager shows the icon: for anything but a
// regular file, with thumbnails switched off, for a file whose thumbnailing failed, and for
// an image that is too large, broken or not an image at all. Never writes to the cache.
GObjectPtr<GdkPixbuf> EntryThumbnail(const std::string& path, const struct stat& link);
