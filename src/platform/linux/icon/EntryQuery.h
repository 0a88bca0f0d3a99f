// EntryQuery.h: GIO's one query of an entry, made alike on the loop's thread and ahead on
// the threads that make thumbnails ahead.
#pragma once

#include <gio/gio.h>
#include <sys/stat.h>

#include <string>

#include "platform/SupportDefs.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/FileManagers.h"

// Whether the entry's own answer from GIO serves the look for its thumbnail too, for an
// entry whose lstat is `entry` while thumbnails are shown as `preference` says
// (ThumbnailPreference): it is no link (whose thumbnail is its target's, asked without
// following) and a regular file, the only kind a thumbnail is looked for, and thumbnails
// may be shown.
bool OneQuery(const struct stat& entry, const std::string& preference);

// Sets `*info` to what GIO knows of the entry at `file`: its icon names, type, content type
// and size, following a link (a broken link keeps its own), its custom icons where
// `profile`'s file manager shows them, and, with `thumbnail` (OneQuery), what the look for
// its thumbnail needs (kThumbnailAttributes). The status of a failed query (Queried).
status_t EntryInfo(GFile* file, const FileManagerProfile& profile, bool thumbnail,
                   GObjectPtr<GFileInfo>* info);

// Sets the content type of the file `info` tells of (an answer for `path` with its file
// type, size and fast content type) as GIO types it, and the icon and the symbolic icon
// GIO derives from that type, without GIO's blocking open of the file: a
// non-empty regular file whose name does not tell its type is typed by its first bytes,
// read through `files` without blocking (GIO opens it to read them, and would wait for
// good on a FIFO renamed over it since its stat); an empty one is plain text; any other
// file keeps its fast type. A failed read is its status, B_BAD_TYPE for what is no
// regular file any more.
status_t TypeAsGioDoes(FileSystem& files, const char* path, GFileInfo* info);

// B_OK where GIO's file type in `info` (EntryInfo's answer) is the kind of file the entry's
// own lstat `entry` found (for an entry that is no link, which GIO follows): a FIFO renamed
// over a regular file between the two, or back, gives GIO's answer for another file than
// the one the icon's rules were chosen for, and is B_IO_ERROR.
status_t CheckSameKind(const struct stat& entry, GFileInfo* info);
