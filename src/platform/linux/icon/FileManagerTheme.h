// FileManagerTheme.h: the name of the icon theme a file manager draws its icons from.
#pragma once

#include <string>

#include "platform/SupportDefs.h"
#include "platform/linux/icon/FileManagers.h"

// Sets `*name` to the theme `profile`'s file manager uses on this desktop, read from its
// theme source; a failed read of a settings file there is the status.
status_t FileManagerIconThemeName(const FileManagerProfile& profile, std::string* name);
