// KdeIconTheme.h: which icon theme KDE's file manager draws, from kdeglobals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/SupportDefs.h"

// The kdeglobals files KDE reads, the one that wins last: each $XDG_CONFIG_DIRS/kdeglobals
// (default /etc/xdg) from the last folder to the first, then $XDG_CONFIG_HOME/kdeglobals
// (default ~/.config).
std::vector<std::string> KdeGlobalsFiles();

// Sets `*name` to `[Icons] Theme` of the last of `files` that sets it to a theme name, else
// "breeze". A file that is not there or is no regular file within 1 MiB counts for
// nothing, as it does for KDE; any other failed read of one (EIO, EACCES, ...) is the
// status, where KDE would quietly draw from another theme.
status_t KdeIconThemeName(const std::vector<std::string>& files, std::string* name);
