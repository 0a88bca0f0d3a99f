// DesktopFileIcon.cpp: the Icon= key read with GLib's key file parser.
#include "platform/linux/icon/DesktopFileIcon.h"

#include <memory>

namespace {

struct KeyFileDeleter {
    void operator()(GKeyFile* keys) const { g_key_file_unref(keys); }
};

}  // namespace

GObjectPtr<GIcon> DesktopFileIcon(const char* path, const char* content_type)
{
    if (content_type == nullptr || !g_content_type_is_a(content_type, "application/x-desktop"))
        return nullptr;
    const std::unique_ptr<GKeyFile, KeyFileDeleter> keys(g_key_file_new());
    if (!g_key_file_load_from_file(keys.get(), path, G_KEY_FILE_NONE, nullptr))
        return nullptr;
    const GChars name(g_key_file_get_string(keys.get(), G_KEY_FILE_DESKTOP_GROUP,
                                            G_KEY_FILE_DESKTOP_KEY_ICON, nullptr));
    if (!name || *name == '\0' || g_path_is_absolute(name.get()))
        return nullptr;
    return GObjectPtr<GIcon>(g_themed_icon_new(name.get()));
}
