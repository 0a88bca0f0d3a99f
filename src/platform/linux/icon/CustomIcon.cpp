// CustomIcon.cpp: custom icons from GIO's metadata, the picture read as untrusted.
#include "platform/linux/icon/CustomIcon.h"

#include <cerrno>

#include "platform/linux/icon/Thumbnail.h"

status_t CustomIconOf(FileSystem& files, GFileInfo* info, const FileManagerProfile& profile,
                      CustomIcon* custom)
{
    *custom = CustomIcon{};
    const char* uri = profile.custom_icon
                          ? g_file_info_get_attribute_string(info, "metadata::custom-icon")
                          : nullptr;
    if (uri != nullptr) {
        const GObjectPtr<GFile> file(g_file_new_for_uri(uri));
        const GChars path(g_file_get_path(file.get()));
        // A picture that is not there leaves the entry its own icon, as Nautilus shows it;
        // one there that cannot be read fails.
        const status_t read = path ? BoundedPicture(files, path.get(), &custom->picture) : B_OK;
        if (read != B_OK && read != StatusFromErrno(ENOENT) && read != StatusFromErrno(ENOTDIR))
            return read;
        if (custom->picture) {
            custom->path = path.get();
            return B_OK;
        }
    }
    const char* name = profile.custom_icon_name
                           ? g_file_info_get_attribute_string(info, "metadata::custom-icon-name")
                           : nullptr;
    if (name != nullptr && *name != '\0')
        custom->names.reset(g_themed_icon_new(name));
    return B_OK;
}
