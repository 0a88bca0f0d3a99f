// DesktopFileIcon.h: the icon a desktop file names for itself, which some file managers
// draw in place of the desktop file type's icon.
#pragma once

#include <gio/gio.h>

#include "platform/linux/GObjectPtr.h"

// The theme icon named by the Icon= key of the desktop file at `path`, of content type
// `content_type`; null for any other file, a file that cannot be read as a desktop file,
// one without the key, or one naming an icon by its path (whose picture is not read).
GObjectPtr<GIcon> DesktopFileIcon(const char* path, const char* content_type);
