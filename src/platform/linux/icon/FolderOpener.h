// FolderOpener.h: the application the user or the system chose to open folders, read from
// the MIME applications lists in the order the freedesktop rules give them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SupportDefs.h"

class FileSystem;

// The XDG base folders the lists and the applications are found under.
struct XdgFolders {
    std::string config_home;
    std::vector<std::string> config_dirs;
    std::string data_home;
    std::vector<std::string> data_dirs;
};

// This process's folders, as GLib gives them (XDG_CONFIG_HOME, ... or their defaults).
XdgFolders XdgFoldersOfProcess();

// The mimeapps.list files that may name a default application, the one that decides
// first first: in each of the config home, the config dirs, the data home's and the data
// dirs' `applications`, the lists of `current_desktops` (XDG_CURRENT_DESKTOP's names,
// lowercased: "gnome-mimeapps.list") in their order, then the plain one.
std::vector<std::string> MimeAppsLists(const XdgFolders& folders, std::string_view current_desktops);

// Sets `*chosen` to the desktop id of the first installed application that a `[Default
// Applications]` entry for inode/directory names, in the lists' order and each entry's
// own; to none when no list names one that is installed. A list that is not there or
// cannot be parsed names nothing; a list that cannot be read, or a look at whether an
// application is installed that fails, otherwise than for a path that is not there, is
// that failure's status, as the choice would otherwise fall to another file manager.
status_t ChosenFolderOpener(FileSystem& files, const XdgFolders& folders,
                            std::string_view current_desktops, std::optional<std::string>* chosen);
