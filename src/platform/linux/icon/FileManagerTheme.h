// FileManagerTheme.h: the name of the icon theme a file manager draws its icons from.
#pragma once

#include <string>

#include "platform/linux/icon/FileManagers.h"

// The theme `profile`'s file manager uses on this desktop, read from its theme source.
std::string FileManagerIconThemeName(const FileManagerProfile& profile);
