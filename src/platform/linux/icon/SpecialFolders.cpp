// SpecialFolders.cpp: which folders are special, by GLib's reading of user-dirs.dirs.
#include "platform/linux/icon/SpecialFolders.h"

#include <string_view>

namespace {

// The match is on the exact text, so "/home/u/" or a link to the home folder does not match
// "/home/u".
bool IsSpecialFolder(std::string_view path)
{
    if (path == g_get_home_dir())
        return true;
    for (int dir = 0; dir < G_USER_N_DIRECTORIES; ++dir) {
        const char* special = g_get_user_special_dir(GUserDirectory(dir));
        // GLib returns null for a folder that is not set, and a string_view must not be built from
        // null.
        if (special != nullptr && path == special)
            return true;
    }
    return false;
}

}  // namespace

GObjectPtr<GIcon> SpecialFolderIcon(const char* path, GIcon* gio_icon,
                                    const FileManagerProfile& profile)
{
    if (profile.special_folders == SpecialFolderIcons::kGio || !IsSpecialFolder(path))
        return nullptr;
    const gchar* const* names =
        G_IS_THEMED_ICON(gio_icon) ? g_themed_icon_get_names(G_THEMED_ICON(gio_icon)) : nullptr;
    // With names "folder-music", "folder", only "folder-music" is kept, so a theme lacking it gets
    // no "folder" to fall back on.
    return GObjectPtr<GIcon>(names && names[0] ? g_themed_icon_new(names[0]) : nullptr);
}
