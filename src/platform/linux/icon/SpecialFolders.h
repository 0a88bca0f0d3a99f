// SpecialFolders.h: the home folder and the XDG special folders, which file managers draw
// with icons of their own, each in its own way.
#pragma once

#include <gio/gio.h>

#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/FileManagers.h"

// The icon names `profile`'s file manager looks up for the folder at `path` where it is
// the home folder or an XDG special folder and GIO's icon for it is `gio_icon`: GIO's
// first name alone; null where GIO's icon stands as it is.
GObjectPtr<GIcon> SpecialFolderIcon(const char* path, GIcon* gio_icon,
                                    const FileManagerProfile& profile);
