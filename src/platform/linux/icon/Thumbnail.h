// Thumbnail.h: the picture a GTK file manager draws in place of an entry's icon, if any.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/SupportDefs.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/ImageBounds.h"

class FileSystem;

// The GIO attributes EntryThumbnail reads, to be queried along with any others the caller
// needs, without following links.
inline constexpr char kThumbnailAttributes[] = G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE
    "," G_FILE_ATTRIBUTE_THUMBNAIL_PATH "," G_FILE_ATTRIBUTE_THUMBNAIL_IS_VALID
    "," G_FILE_ATTRIBUTE_THUMBNAILING_FAILED;

// When Nautilus shows thumbnails: "always", "local-only" or "never". Without its schema,
// "local-only": Nautilus' and Thunar's default. Read once, and again after GSettings tells
// of a change; it tells only from the main loop, between batches, so a batch reads it once.
// For the loop's thread only.
const std::string& ThumbnailPreference();

// The last device asked whether it is remote, and the answer, kept for the next entry on
// it; one for each thread that asks.
struct RemoteAnswer {
    bool known = false;
    dev_t device = 0;
    bool remote = false;
};

// Sets `*shown` to whether the file manager would draw a thumbnail for the entry whose
// lstat is `link` at `file`: a regular file, with thumbnails switched on by `preference`
// (as ThumbnailPreference gives it) for where it lies, the last device's answer taken from
// `last`. The status of GIO's error when it cannot tell whether the file system is remote.
status_t ThumbnailsShown(GFile* file, const struct stat& link, const std::string& preference,
                         RemoteAnswer& last, bool* shown);

// Sets `*thumbnail` to the thumbnail of the regular file at `path`, whose lstat is `link`
// and whose GIO `info` holds kThumbnailAttributes: a valid one from the shared thumbnail
// cache, else one made from an image gdk-pixbuf reads, at most the cache's normal size
// (128 px); a cached one is read at its own size up to the large size (256 px). Null where
// the file manager shows the icon: for a file whose thumbnailing failed, and for an image
// that is too large (over the byte limit; a raster image claiming more than `max_pixels`,
// where no cached thumbnail stands for it), broken or not an image at all. The file and the cached thumbnail are
// read through `files`; a failed open, fstat or read is its status, and a file found not
// regular when it is opened (typed while it was, a FIFO renamed over it since)
// B_BAD_TYPE, the conversion failed rather than the type's icon drawn. GIO takes a thumbnail
// it cannot stat or open for none, without a word: where `info` has no valid thumbnail but
// the cache holds a file of the entry's name (a stat through `files`, whose failure is
// its status), GIO is asked again, and a second answer that differs is B_IO_ERROR. Never
// writes to the cache.
status_t EntryThumbnail(FileSystem& files, const std::string& path, const struct stat& link,
                        GFileInfo* info, GObjectPtr<GdkPixbuf>* thumbnail,
                        std::int64_t max_pixels = kMaxImagePixels);

// Sets `*thumbnail` to the thumbnail KDE's file manager draws for the regular file at
// `path`, whose lstat is `link` and whose GIO `info` holds kThumbnailAttributes: only an
// image gdk-pixbuf reads has one, the shared cache's `normal` thumbnail of it where that is
// valid (its Thumb::URI and Thumb::MTime those of the file), else one made from the image
// as EntryThumbnail makes it; the cache's larger thumbnails and failure records are not
// read. Read through `files`; a failed look, open, fstat or read is its status, a file
// found not regular B_BAD_TYPE (as EntryThumbnail).
status_t NormalOnlyThumbnail(FileSystem& files, const std::string& path, const struct stat& link,
                             GFileInfo* info, GObjectPtr<GdkPixbuf>* thumbnail);

// Whether two of GIO's answers agree on everything a thumbnail is made from: the type and
// kThumbnailAttributes.
bool SameThumbnailAttributes(GFileInfo* a, GFileInfo* b);

// Whether the file whose GIO `info` holds kThumbnailAttributes is an image a gdk-pixbuf
// loader reads.
bool IsReadableImage(GFileInfo* info);

// Whether the file whose GIO `info` holds kThumbnailAttributes is a vector image, which is
// drawn by the helper out of the process.
bool IsVectorImage(GFileInfo* info);

// Reads which gdk-pixbuf formats read which content types, once: afterwards other threads
// may make thumbnails, only reading that table.
void ReadyImageFormats();

// Sets `*picture` to the picture in the file at `path`, read through `files` as
// EntryThumbnail reads an image, but a link followed: null when it is not a whole picture
// within the limits (a FIFO or any other file not regular is refused, unopened by anything
// else); the status of a failed open, fstat or read.
status_t BoundedPicture(FileSystem& files, const char* path, GObjectPtr<GdkPixbuf>* picture);
