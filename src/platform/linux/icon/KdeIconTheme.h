// KdeIconTheme.h: which icon theme KDE's file manager draws, from kdeglobals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The kdeglobals files KDE reads, the one that wins last: each $XDG_CONFIG_DIRS/kdeglobals
// (default /etc/xdg) from the last folder to the first, then $XDG_CONFIG_HOME/kdeglobals
// (default ~/.config).
std::vector<std::string> KdeGlobalsFiles();

// `[Icons] Theme` of the last of `files` that sets it to a theme name, else "breeze". A
// file that is missing or cannot be read counts for nothing, as it does for KDE.
std::string KdeIconThemeName(const std::vector<std::string>& files);
