// PictureAccess.h: whether every user of the machine may read a picture an icon is drawn
// from, so that what is made of the icon may be shown to them too.
#pragma once

#include <gio/gio.h>
#include <sys/stat.h>

#include "platform/SupportDefs.h"
#include "platform/linux/FileSystem.h"

// Sets `*open` to whether every user may read the file at `path`: a regular file others may
// read (S_IROTH) under folders others may pass through (S_IXOTH), each looked at on its real
// path (links resolved) through `files`, none of them with an access list (a POSIX ACL can
// keep out a user the bits let in). The group's bits never count: what is made of the
// picture may belong to another group. `read`, where given, is the status of the file the
// picture was read from, and the file now at the path must be that one (device and inode).
// A look that finds nothing there (the file or a folder gone, a link put in the way) makes
// it private; any other failure is the status, as a failed read of what decides the icon.
status_t ReadableByAll(FileSystem& files, const char* path, const struct stat* read,
                       bool* open);

// Sets `*open` to whether every user may read the picture `names` stands for: a theme's
// names (or none) always; a file's picture (GFileIcon) as ReadableByAll says of the file,
// with its status; anything else never.
status_t IconReadableByAll(FileSystem& files, GIcon* names, bool* open);
