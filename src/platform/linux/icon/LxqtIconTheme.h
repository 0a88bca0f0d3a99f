// LxqtIconTheme.h: which icon theme LXQt's file manager draws, from LXQt's settings.
#pragma once

#include <string>
#include <vector>

#include "platform/SupportDefs.h"

class FileSystem;
struct XdgFolders;

// The lxqt.conf files LXQt reads, the one that decides first first: the config home's
// lxqt/lxqt.conf, each config dir's in their order, then LXQt's own defaults,
// /usr/share/lxqt/lxqt.conf.
std::vector<std::string> LxqtConfigFiles(const XdgFolders& folders);

// Sets `*name` to `[General] icon_theme` of the first of `files` that names a theme; to
// nothing where none does. Read through `file_system`: a file that is not there for the
// user (IsNoSmallFile: missing, unreadable to the user, ...) says nothing; a read that
// fails otherwise is its status, as another theme would be drawn.
status_t LxqtIconThemeName(FileSystem& file_system, const std::vector<std::string>& files,
                           std::string* name);
