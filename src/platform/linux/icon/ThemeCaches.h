// ThemeCaches.h: the icon-theme.cache files GTK will map for a theme, checked before it
// maps them, since GTK follows a cache's offsets without looking.
#pragma once

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "platform/SupportDefs.h"

class FileSystem;

class ThemeCaches {
public:
    // Checks every cache GTK may map for `theme` under `search_path`: one in each search
    // folder itself, and one in each folder of the theme, of the themes it inherits (as
    // the first index.theme found names them), of Adwaita and of hicolor, and of theirs.
    // B_OK when each is absent or well-formed; B_IO_ERROR for one that is not; otherwise
    // the status of a failed stat or read of such a cache or index.theme (a missing one
    // is no failure). A cache found well-formed, and an index.theme, are read again only
    // once they have changed.
    status_t Check(FileSystem& files, const std::vector<std::string>& search_path,
                   const std::string& theme);

private:
    // What shows that a file changed: device, inode, size, modification and change times.
    struct Stamp {
        dev_t device;
        ino_t inode;
        off_t size;
        long modified_s, modified_ns, changed_s, changed_ns;
        bool operator==(const Stamp&) const = default;
    };

    static Stamp StampOf(const struct stat& st);
    // Appends the themes `theme` inherits, as the first index.theme for it under the
    // search path names them, to `themes` where they are not yet.
    status_t AddInherited(FileSystem& files, const std::vector<std::string>& search_path,
                          const std::string& theme, std::vector<std::string>* themes);
    status_t CheckCache(FileSystem& files, const std::string& path);

    std::map<std::string, Stamp> good_;  // caches found well-formed
    std::map<std::string, std::pair<Stamp, std::vector<std::string>>> inherited_;  // by index.theme
};
