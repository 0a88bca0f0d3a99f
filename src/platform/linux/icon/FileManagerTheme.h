// FileManagerTheme.h: the name of the icon theme a file manager draws its icons from.
#pragma once

#include <string>

#include "platform/SupportDefs.h"
#include "platform/linux/icon/FileManagers.h"

// Sets `*name` to the theme `profile`'s file manager uses on this desktop, read from its
// theme source. The status of a read of LXQt's settings that failed (the other sources'
// readers take a file they cannot read for one that is not there; see
// CheckFileManagerIconTheme).
status_t FileManagerIconThemeName(const FileManagerProfile& profile, std::string* name);
