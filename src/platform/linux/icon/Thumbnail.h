// Thumbnail.h: the picture a GTK file manager draws in place of an entry's icon, if any.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <string>

#include "platform/linux/GObjectPtr.h"

// The GIO attributes EntryThumbnail reads, to be queried along with any others the caller
// needs, without following links.
inline constexpr char kThumbnailAttributes[] = G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE
    "," G_FILE_ATTRIBUTE_THUMBNAIL_PATH "," G_FILE_ATTRIBUTE_THUMBNAIL_IS_VALID
    "," G_FILE_ATTRIBUTE_THUMBNAILING_FAILED;

// Whether the file manager would draw a thumbnail for the entry whose lstat is `link` at
// `file`: a regular file, with thumbnails switched on for where it lies.
bool ThumbnailsShown(GFile* file, const struct stat& link);

// The thumbnail of the regular file at `path`, whose lstat is `link` and whose GIO `info`
// holds kThumbnailAttributes: a valid one from the shared thumbnail cache, else one made
// from an image gdk-pixbuf reads, at most the cache's normal size (128 px); a cached one
// is read at its own size up to the large size (256 px). Null where the
// file manager shows the icon: for a file whose thumbnailing failed, and for an image that
// is too large, broken or not an image at all. Never writes to the cache.
GObjectPtr<GdkPixbuf> EntryThumbnail(const std::string& path, const struct stat& link,
                                     GFileInfo* info);

// The picture in the file at `path`, read as EntryThumbnail reads an image: null when it is
// not a whole, readable picture within the limits.
GObjectPtr<GdkPixbuf> BoundedPicture(const char* path);
