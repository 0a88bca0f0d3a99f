// ShownThumbnail.h: the thumbnail a file manager draws for an entry, found and made ready
// to map the same way on the loop's thread and on the threads that make thumbnails ahead.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <string>

#include "platform/SupportDefs.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/FileManagers.h"
#include "platform/linux/icon/Thumbnail.h"

// Sets `*info` to GIO's answer for `attributes` of `file`, which always include the type.
// A query that fails (a stat of GIO's failing, the entry gone) is the status of its error.
status_t Queried(GFile* file, const char* attributes, GFileQueryInfoFlags flags,
                 GObjectPtr<GFileInfo>* info);

// The entry as the file manager draws it: the file whose thumbnail stands for it (a link's
// target, where the file manager follows links for thumbnails) and the emblem over it.
struct Shown {
    std::string path;
    struct stat st;
    Emblems emblems;
    bool broken = false;
};

// Sets `*shown` to the entry at `path`, whose lstat is `entry`, as `profile`'s file manager
// draws it, a link's target looked at through `files`; the status of a failed look at a
// target that is not simply missing.
status_t ShownEntry(FileSystem& files, const char* path, const struct stat& entry,
                    const FileManagerProfile& profile, Shown* shown);

// What decides whether a thumbnail is drawn beyond the file: the file manager, the
// thumbnail preference (ThumbnailPreference) and the asking thread's remote answer.
struct ThumbnailChoice {
    const FileManagerProfile& profile;
    const std::string& preference;
    RemoteAnswer& remote;
};

// Sets `*info` to GIO's kThumbnailAttributes and type of the shown file, where the file
// manager draws a thumbnail for it; to null where it draws none. `known`, where not null,
// is GIO's answer for the shown file that already holds them, taken instead of asking
// again. The status of what failed to be read.
status_t ThumbnailSource(const Shown& shown, const ThumbnailChoice& choice,
                         GObjectPtr<GFileInfo>* info, GFileInfo* known = nullptr);

// Whether `profile`'s file manager draws a thumbnail with nothing over it, no emblem of
// `emblems` and no frame of its own: mapped onto the palette as it is, it is the icon.
bool NothingDrawnOver(const FileManagerProfile& profile, const Emblems& emblems);

// Sets `*thumbnail` to the shown file's thumbnail from its `info` (ThumbnailSource), read
// through `files` and scaled as `profile`'s file manager scales it before the mapping (a
// soft-shadowed one is left for its frame); null where there is none. The status of what
// failed to be read; B_NO_MEMORY when the scaled copy cannot be made.
status_t MadeThumbnail(FileSystem& files, const Shown& shown, const FileManagerProfile& profile,
                       GFileInfo* info, GObjectPtr<GdkPixbuf>* thumbnail);
