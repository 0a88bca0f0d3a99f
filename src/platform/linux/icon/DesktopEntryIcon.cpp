// DesktopEntryIcon.cpp: the icon a desktop file or a folder's .directory names.
#include "platform/linux/icon/DesktopEntryIcon.h"

#include <cerrno>

#include "platform/SmallFile.h"
#include "platform/linux/icon/KdeConfig.h"

namespace {

// Desktop files and .directory files hold a few lines; a larger one is no such file.
constexpr std::size_t kDesktopEntryLimit = 64 * 1024;

// The statuses of a file that is simply not there for the user, or no plain file.
bool IsAbsent(status_t status)
{
    return status == StatusFromErrno(ENOENT) || status == StatusFromErrno(ENOTDIR) ||
           status == StatusFromErrno(EACCES) || status == StatusFromErrno(EFBIG) ||
           status == StatusFromErrno(EISDIR) || status == B_BAD_TYPE;
}

}  // namespace

status_t DesktopEntryIcon(const std::string& path, std::string& icon)
{
    icon.clear();
    std::string text;
    if (const status_t read = ReadSmallFile(path.c_str(), kDesktopEntryLimit, text);
        read != B_OK)
        return IsAbsent(read) ? B_OK : read;
    icon = KdeConfigValue(text, "Desktop Entry", "Icon").value_or(std::string());
    return B_OK;
}
