// DesktopFileIcon.h: the icon a desktop file names for itself, which some file managers
// draw in place of the desktop file type's icon.
#pragma once

#include <gio/gio.h>

#include <cstddef>

#include "platform/SupportDefs.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/GObjectPtr.h"

// A desktop file larger than this is not read for its icon: real ones are a few kilobytes.
inline constexpr std::size_t kMaxDesktopFileBytes = 1 << 20;

// Sets `*icon` to the theme icon named by the Icon= key of the desktop file at `path`, of
// content type `content_type`, read once through `files` without blocking and parsed from
// memory; to null for any other file, a file that is no desktop file to read (gone, one
// the user may not read, one over kMaxDesktopFileBytes, one that cannot be parsed), one
// without the key, or one naming an icon by its path (whose picture is not read). A FIFO,
// device or folder at `path`, swapped in since it was typed, is B_BAD_TYPE or the status
// of EISDIR; any other failed read of it (EIO, ENOMEM, ...) is the status.
status_t DesktopFileIcon(FileSystem& files, const char* path, const char* content_type,
                         GObjectPtr<GIcon>* icon);
