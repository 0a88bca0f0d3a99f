// LxqtIconTheme.cpp: the icon theme named in LXQt's lxqt.conf files.
#include "platform/linux/icon/LxqtIconTheme.h"

#include <optional>

#include "platform/SmallFile.h"
#include "platform/linux/icon/FolderOpener.h"
#include "platform/linux/icon/IconThemeName.h"
#include "platform/linux/icon/KdeConfig.h"

namespace {

// lxqt.conf holds a few lines; a larger file is not read.
constexpr std::size_t kMaxLxqtConfBytes = 1 << 20;

constexpr char kLxqtDefaults[] = "/usr/share/lxqt/lxqt.conf";

}  // namespace

std::vector<std::string> LxqtConfigFiles(const XdgFolders& folders)
{
    std::vector<std::string> files = {folders.config_home + "/lxqt/lxqt.conf"};
    for (const std::string& dir : folders.config_dirs)
        files.push_back(dir + "/lxqt/lxqt.conf");
    files.emplace_back(kLxqtDefaults);
    return files;
}

status_t LxqtIconThemeName(FileSystem& file_system, const std::vector<std::string>& files,
                           std::string* name)
{
    name->clear();
    for (const std::string& file : files) {
        std::string text;
        if (const status_t read = ReadSmallFile(file_system, file.c_str(), kMaxLxqtConfBytes, text);
            read != B_OK) {
            if (IsNoSmallFile(read))
                continue;
            return read;
        }
        // QSettings' ini files share KDE's syntax for plain values.
        const std::optional<std::string> theme = KdeConfigValue(text, "General", "icon_theme");
        if (theme && !theme->empty() && IsIconThemeName(*theme)) {
            *name = *theme;
            return B_OK;
        }
    }
    return B_OK;
}
