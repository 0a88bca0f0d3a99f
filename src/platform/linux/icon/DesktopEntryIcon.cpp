// DesktopEntryIcon.cpp: the icon a desktop file or a folder's .directory names.
#include "platform/linux/icon/DesktopEntryIcon.h"

#include "platform/SmallFile.h"
#include "platform/linux/icon/KdeConfig.h"

namespace {

// Desktop files and .directory files hold a few lines; a larger one is no such file.
constexpr std::size_t kDesktopEntryLimit = 64 * 1024;

}  // namespace

status_t DesktopEntryIcon(const std::string& path, std::string& icon)
{
    icon.clear();
    std::string text;
    if (const status_t read = ReadSmallFile(path.c_str(), kDesktopEntryLimit, text);
        read != B_OK)
        return IsNoSmallFile(read) ? B_OK : read;
    icon = KdeConfigValue(text, "Desktop Entry", "Icon").value_or(std::string());
    return B_OK;
}
