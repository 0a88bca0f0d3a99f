// SpecialFolders.h: the home folder and the XDG special folders, which file managers draw
// with icons of their own or as plain folders.
#pragma once

#include <gio/gio.h>

#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/FileManagers.h"

// The plain folder icon where the folder at `path` is one GIO gives an icon of its own
// (the home folder, an XDG special folder) but `profile`'s file manager draws it plainly;
// null otherwise.
GObjectPtr<GIcon> PlainFolderIcon(const char* path, const FileManagerProfile& profile);
