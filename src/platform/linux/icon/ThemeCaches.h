// ThemeCaches.h: the icon-theme.cache files GTK will map for a theme, checked before it
// maps them, since GTK follows a cache's offsets without looking; and the theme's folders,
// which GTK leaves out without a word when it cannot reach them.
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
    // is no failure). Each such theme folder, and each of its icon folders its index.theme
    // lists, is stat'ed and, where it is there, must be one the user may enter and list:
    // otherwise the status of that failure. A cache found well-formed, and an index.theme,
    // are read again only once they have changed; the folders are walked again only once
    // a search folder or an index.theme has changed (GTK reads them again only then).
    status_t Check(FileSystem& files, const std::vector<std::string>& search_path,
                   const std::string& theme);
    // The next Check walks the folders again, as a new GtkIconTheme reads them all.
    void ThemeMadeAnew();

private:
    // What shows that a file changed: device, inode, size, modification and change times.
    struct Stamp {
        dev_t device;
        ino_t inode;
        off_t size;
        long modified_s, modified_ns, changed_s, changed_ns;
        bool operator==(const Stamp&) const = default;
    };

    // What GTK takes from a theme's index.theme: the themes it inherits, and its icon
    // folders (Directories and ScaledDirectories), relative to the theme's folder.
    struct Index {
        Stamp stamp;
        std::vector<std::string> inherits;
        std::vector<std::string> folders;
    };

    static Stamp StampOf(const struct stat& st);
    // Reads the first index.theme for `theme` under the search path into `*index`, kept
    // until it changes; null where there is none.
    status_t ReadIndex(FileSystem& files, const std::vector<std::string>& search_path,
                       const std::string& theme, const Index** index);
    static Index Parsed(const Stamp& stamp, const std::string& bytes);
    status_t CheckCache(FileSystem& files, const std::string& path);
    // Walks the folders of `themes`, unless nothing that makes GTK read them again has
    // changed since the last walk found them good.
    status_t CheckThemeFolders(FileSystem& files, const std::vector<std::string>& search_path,
                               const std::vector<std::string>& themes,
                               const std::vector<const Index*>& indices);
    // Checks the theme's folder `theme_folder` and, where it is there, its icon folders.
    static status_t CheckFolders(FileSystem& files, const std::string& theme_folder,
                                 const Index* index);

    std::map<std::string, Stamp> good_;     // caches found well-formed
    std::map<std::string, Index> indices_;  // by index.theme
    std::vector<Stamp> walked_;             // what the last good walk of the folders saw
};
