// DesktopEntryIcon.h: the icon a desktop file or a folder's .directory names for KDE's
// file manager.
#pragma once

#include <string>

#include "platform/SupportDefs.h"

// Sets `icon` to `[Desktop Entry] Icon` of the file at `path` (a desktop file, or a
// folder's .directory): an icon name or an absolute file; empty when the file is not
// there, no regular file, too large or names none, as KDE's file manager then shows the
// ordinary icon. Any other failure to read it (EIO, EACCES, ...) is its status.
status_t DesktopEntryIcon(const std::string& path, std::string& icon);
