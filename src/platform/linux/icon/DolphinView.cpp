// DolphinView.cpp: Dolphin's view mode, read from dolphinrc and its view properties.
#include "platform/linux/icon/DolphinView.h"

#include <optional>
#include <string>

#include "platform/SmallFile.h"
#include "platform/linux/icon/FolderOpener.h"
#include "platform/linux/icon/KdeConfig.h"

namespace {

// The view properties hold a few lines; a larger file is not read.
constexpr std::size_t kMaxSettingsBytes = 1 << 20;

// Sets `*value` to `[group] key` of the file at `path` where it has one; a file that is
// not there leaves it. The status of a read that fails otherwise.
status_t ReadValue(FileSystem& files, const std::string& path, const char* group,
                   const char* key, std::optional<std::string>* value)
{
    std::string text;
    if (const status_t read = ReadSmallFile(files, path.c_str(), kMaxSettingsBytes, text);
        read != B_OK)
        return IsNoSmallFile(read) ? B_OK : read;
    if (std::optional<std::string> found = KdeConfigValue(text, group, key))
        *value = std::move(found);
    return B_OK;
}

}  // namespace

status_t DolphinViewOf(FileSystem& files, const XdgFolders& folders, DolphinViewMode* mode)
{
    *mode = DolphinViewMode::kIcons;
    std::optional<std::string> view;
    if (const status_t read =
            ReadValue(files, folders.data_home + "/dolphin/view_properties/global/.directory",
                      "Dolphin", "ViewMode", &view);
        read != B_OK)
        return read;
    if (view == "1")
        *mode = DolphinViewMode::kDetails;
    else if (view == "2")
        *mode = DolphinViewMode::kCompact;
    return B_OK;
}
