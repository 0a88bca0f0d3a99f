// SpecialFolders.cpp: which folders are special, by GLib's reading of user-dirs.dirs.
#include "platform/linux/icon/SpecialFolders.h"

#include <string_view>

namespace {

bool IsSpecialFolder(std::string_view path)
{
    for (int dir = 0; dir < G_USER_N_DIRECTORIES; ++dir) {
        const char* special = g_get_user_special_dir(GUserDirectory(dir));
        // GLib gives the home folder for a folder user-dirs.dirs names as $HOME/.
        if (special != nullptr && path == special && path != g_get_home_dir())
            return true;
    }
    return false;
}

}  // namespace

GObjectPtr<GIcon> PlainFolderIcon(const char* path, const FileManagerProfile& profile)
{
    const bool plain = path == std::string_view(g_get_home_dir())
                           ? !profile.home_folder_icon
                           : !profile.special_folder_icons && IsSpecialFolder(path);
    return GObjectPtr<GIcon>(plain ? g_themed_icon_new_with_default_fallbacks("folder") : nullptr);
}
