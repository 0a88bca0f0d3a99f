// FolderOpener.h: the application the user or the system chose to open folders, read from
// the MIME applications lists in the order the freedesktop rules give them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The desktop id of the first installed application that a `[Default Applications]`
// entry for inode/directory names, in the lists' order and each entry's own; none when no
// list names one that is installed. A list that cannot be read or parsed names nothing.
std::optional<std::string> ChosenFolderOpener(FileSystem& files, const XdgFolders& folders,
                                              std::string_view current_desktops);
