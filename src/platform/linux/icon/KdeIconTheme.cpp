// KdeIconTheme.cpp: the icon theme KDE's file manager draws, from kdeglobals.
#include "platform/linux/icon/KdeIconTheme.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/SmallFile.h"
#include "platform/linux/icon/IconThemeName.h"
#include "platform/linux/icon/KdeConfig.h"

namespace {

constexpr char kKdeDefaultTheme[] = "breeze";
// kdeglobals holds a few hundred lines; one larger than this is not read.
constexpr std::size_t kKdeGlobalsLimit = 1 << 20;

// $NAME when it is set and absolute, as the XDG base directories want; else nothing.
std::optional<std::string> AbsoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    // An empty value fails here too, its first character being the terminator, so unset, empty and
    // relative values all count as not given.
    if (value == nullptr || value[0] != '/')
        return std::nullopt;
    return std::string(value);
}

}  // namespace

std::vector<std::string> KdeGlobalsFiles()
{
    std::vector<std::string> folders;
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    const std::string_view list = dirs && dirs[0] ? dirs : "/etc/xdg";
    // The last folder has no colon after it, so its end is the list's size and the next start lies
    // one past that, which ends the loop: "/a:/b" gives starts 0 and 3, then 6 against a size of
    // 5.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t colon = std::min(list.find(':', start), list.size());
        const std::string_view folder = list.substr(start, colon - start);
        // Inserting at the front reverses the list: "/a:/b" becomes /b, /a, so /a, the first
        // named, is read later and wins.
        if (!folder.empty() && folder.front() == '/')
            folders.insert(folders.begin(), std::string(folder));
        start = colon + 1;
    }
    // HOME is asked only when XDG_CONFIG_HOME gives nothing; with neither, the list ends at the
    // system folders.
    if (std::optional<std::string> home = AbsoluteVariable("XDG_CONFIG_HOME"))
        folders.push_back(*home);
    else if (std::optional<std::string> user = AbsoluteVariable("HOME"))
        folders.push_back(*user + "/.config");
    for (std::string& folder : folders)
        folder += "/kdeglobals";
    return folders;
}

status_t KdeIconThemeName(const std::vector<std::string>& files, std::string* name)
{
    *name = kKdeDefaultTheme;
    for (const std::string& file : files) {
        std::string text;
        if (const status_t read = ReadSmallFile(file.c_str(), kKdeGlobalsLimit, text);
            read != B_OK) {
            // On this return `*name` already holds the default or an earlier file's theme, so it
            // means something only with B_OK.
            if (!IsNoSmallFile(read))
                return read;
            continue;
        }
        const std::optional<std::string> theme = KdeConfigValue(text, "Icons", "Theme");
        // An empty or unfit name leaves the choice of the files before it standing.
        if (theme && !theme->empty() && IsIconThemeName(*theme))
            *name = *theme;
    }
    return B_OK;
}
