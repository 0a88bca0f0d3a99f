// DesktopFileIcon.cpp: the Icon= key read with GLib's key file parser, from the bytes read.
#include "platform/linux/icon/DesktopFileIcon.h"

#include <cerrno>
#include <memory>
#include <string>

#include "platform/SmallFile.h"

namespace {

struct KeyFileDeleter {
    void operator()(GKeyFile* keys) const { g_key_file_unref(keys); }
};

}  // namespace

status_t DesktopFileIcon(FileSystem& files, const char* path, const char* content_type,
                         GObjectPtr<GIcon>* icon)
{
    icon->reset();
    if (content_type == nullptr || !g_content_type_is_a(content_type, "application/x-desktop"))
        return B_OK;
    std::string text;
    if (const status_t read = ReadSmallFile(files, path, kMaxDesktopFileBytes, text);
        read != B_OK) {
        // GIO typed a regular file: a FIFO, device or folder there now was swapped in
        // since, and neither this file's icon nor the new one's is known.
        if (read == B_BAD_TYPE || read == StatusFromErrno(EISDIR))
            return read;
        return IsNoSmallFile(read) ? B_OK : read;
    }
    const std::unique_ptr<GKeyFile, KeyFileDeleter> keys(g_key_file_new());
    if (!g_key_file_load_from_data(keys.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr))
        return B_OK;
    const GChars name(g_key_file_get_string(keys.get(), G_KEY_FILE_DESKTOP_GROUP,
                                            G_KEY_FILE_DESKTOP_KEY_ICON, nullptr));
    if (name && *name != '\0' && !g_path_is_absolute(name.get()))
        icon->reset(g_themed_icon_new(name.get()));
    return B_OK;
}
