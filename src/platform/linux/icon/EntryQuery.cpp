// EntryQuery.cpp: the attributes of an entry's query, in the four forms it takes.
#include "platform/linux/icon/EntryQuery.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "platform/linux/FileSystem.h"

#include "platform/linux/icon/CustomIcon.h"
#include "platform/linux/icon/ShownThumbnail.h"
#include "platform/linux/icon/Thumbnail.h"

namespace {

// GIO's icon names, file type, content type and size: everything the choice of a theme
// icon needs.
constexpr char kEntryAttributes[] = G_FILE_ATTRIBUTE_STANDARD_ICON
    "," G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE
    "," G_FILE_ATTRIBUTE_STANDARD_SIZE;

// As many of a file's first bytes as GIO reads to tell its type by its content.
constexpr std::size_t kSniffBytes = 4096;

// Reads up to kSniffBytes of the regular file at `path` (following a link) through `files`
// into `bytes`, never blocking on an open: the status of a failed open, fstat or read;
// B_BAD_TYPE for what is no longer a regular file.
status_t FirstBytes(FileSystem& files, const char* path, std::string* bytes)
{
    const int fd = files.Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0)
        return StatusFromErrno(errno);
    struct stat st;
    status_t status = files.Fstat(fd, &st) != 0 ? StatusFromErrno(errno)
                      : S_ISREG(st.st_mode)    ? B_OK
                                               : B_BAD_TYPE;
    bytes->assign(kSniffBytes, '\0');
    std::size_t done = 0;
    while (status == B_OK && done < bytes->size()) {
        const ssize_t got = files.Read(fd, bytes->data() + done, bytes->size() - done);
        if (got < 0 && errno != EINTR)
            status = StatusFromErrno(errno);
        else if (got == 0)
            break;
        else if (got > 0)
            done += std::size_t(got);
    }
    files.Close(fd);
    bytes->resize(done);
    return status;
}

}  // namespace

status_t TypeAsGioDoes(FileSystem& files, const char* path, GFileInfo* info)
{
    const char* fast = g_file_info_get_attribute_string(info, G_FILE_ATTRIBUTE_STANDARD_FAST_CONTENT_TYPE);
    GChars type(g_strdup(fast != nullptr ? fast : "application/octet-stream"));
    if (g_file_info_get_file_type(info) == G_FILE_TYPE_REGULAR) {
        const GChars name(g_path_get_basename(path));
        gboolean uncertain = FALSE;
        if (g_file_info_get_size(info) == 0) {
            type.reset(g_content_type_from_mime_type("text/plain"));
        } else if (type.reset(g_content_type_guess(name.get(), nullptr, 0, &uncertain)); uncertain) {
            std::string bytes;
            if (const status_t read = FirstBytes(files, path, &bytes); read != B_OK)
                return read;
            type.reset(g_content_type_guess(name.get(), reinterpret_cast<const guchar*>(bytes.data()),
                                            bytes.size(), nullptr));
        }
    }
    g_file_info_set_content_type(info, type.get());
    const GObjectPtr<GIcon> icon(g_content_type_get_icon(type.get()));
    const GObjectPtr<GIcon> symbolic(g_content_type_get_symbolic_icon(type.get()));
    g_file_info_set_icon(info, icon.get());
    g_file_info_set_symbolic_icon(info, symbolic.get());
    return B_OK;
}

status_t CheckSameKind(const struct stat& entry, GFileInfo* info)
{
    if (S_ISLNK(entry.st_mode))
        return B_OK;
    const GFileType type = g_file_info_get_file_type(info);
    const GFileType expected = S_ISREG(entry.st_mode)   ? G_FILE_TYPE_REGULAR
                               : S_ISDIR(entry.st_mode) ? G_FILE_TYPE_DIRECTORY
                                                        : G_FILE_TYPE_SPECIAL;
    return type == expected ? B_OK : B_IO_ERROR;
}

bool OneQuery(const struct stat& entry, const std::string& preference)
{
    return S_ISREG(entry.st_mode) && preference != "never";
}

status_t EntryInfo(GFile* file, const FileManagerProfile& profile, bool thumbnail,
                   GObjectPtr<GFileInfo>* info)
{
    const bool custom = profile.custom_icon || profile.custom_icon_name;
    static const std::string kinds[2][2] = {
        {kEntryAttributes, std::string(kEntryAttributes) + "," + kThumbnailAttributes},
        {std::string(kEntryAttributes) + "," + kCustomIconAttributes,
         std::string(kEntryAttributes) + "," + kCustomIconAttributes + "," +
             kThumbnailAttributes}};
    return Queried(file, kinds[custom][thumbnail].c_str(), G_FILE_QUERY_INFO_NONE, info);
}
