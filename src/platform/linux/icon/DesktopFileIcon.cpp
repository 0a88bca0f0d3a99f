// DesktopFileIcon.cpp: the Icon= key read with GLib's key file parser, from the bytes read.
#include "platform/linux/icon/DesktopFileIcon.h"

#include <memory>
#include <string>

#include "platform/SmallFile.h"

namespace {

struct KeyFileDeleter {
    void operator()(GKeyFile* keys) const { g_key_file_unref(keys); }
};

}  // namespace

GObjectPtr<GIcon> DesktopFileIcon(FileSystem& files, const char* path, const char* content_type)
{
    if (content_type == nullptr || !g_content_type_is_a(content_type, "application/x-desktop"))
        return nullptr;
    std::string text;
    if (ReadSmallFile(files, path, kMaxDesktopFileBytes, text) != B_OK)
        return nullptr;
    const std::unique_ptr<GKeyFile, KeyFileDeleter> keys(g_key_file_new());
    if (!g_key_file_load_from_data(keys.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr))
        return nullptr;
    const GChars name(g_key_file_get_string(keys.get(), G_KEY_FILE_DESKTOP_GROUP,
                                            G_KEY_FILE_DESKTOP_KEY_ICON, nullptr));
    if (!name || *name == '\0' || g_path_is_absolute(name.get()))
        return nullptr;
    return GObjectPtr<GIcon>(g_themed_icon_new(name.get()));
}
