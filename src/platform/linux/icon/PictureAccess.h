// PictureAccess.h: whether every user of the machine may read a picture an icon is drawn
// from, so that what is made of the icon may be shown to them too.
#pragma once

#include <gio/gio.h>
#include <sys/stat.h>

#include "platform/linux/FileSystem.h"

// Whether every user may read the file at `path`: a regular file others may read (S_IROTH)
// under folders others may pass through (S_IXOTH), each looked at on its real path (links
// resolved) through `files`, none of them with an access list (a POSIX ACL can keep out a
// user the bits let in). The group's bits never count: what is made of the picture may
// belong to another group. `read`, where given, is the status of the file the picture was
// read from, and the file now at the path must be that one (device and inode). Anything
// that cannot be looked at counts as private.
bool ReadableByAll(FileSystem& files, const char* path, const struct stat* read = nullptr);

// Whether every user may read the picture `names` stands for: a theme's names (or none)
// always; a file's picture (GFileIcon) as ReadableByAll says of the file; anything else
// counts as private.
bool IconReadableByAll(FileSystem& files, GIcon* names);
