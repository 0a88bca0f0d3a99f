// UnchangedFile.cpp: an earlier file compared with the new one, byte for byte and attribute
// for attribute. Its system calls are made directly, not through the seam: a failure here
// only means the earlier file is replaced, as it was before the comparison.
#include "platform/linux/UnchangedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Whether the earlier file is a regular file of `file`'s size, permission bits, owner and
// group.
bool SameStatus(int earlier, const NewFile& file)
{
    struct stat was;
    return fstat(earlier, &was) == 0 && S_ISREG(was.st_mode) &&
           std::size_t(was.st_size) == file.bytes.size() && (was.st_mode & 07777) == file.mode &&
           was.st_uid == file.owner && was.st_gid == file.group;
}

// Whether the file holds exactly `bytes`, read to its end a block at a time, each compared
// as it comes: a file grown since its size was read shows.
bool SameBytes(int earlier, std::string_view bytes)
{
    char block[16384];
    std::size_t done = 0;
    for (;;) {
        const ssize_t got = read(earlier, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0 && done == bytes.size();
        const auto size = std::size_t(got);
        if (size > bytes.size() - done || std::memcmp(block, bytes.data() + done, size) != 0)
            return false;
        done += size;
    }
}

// An extended attribute's value, or false when it cannot be read whole.
bool AttributeValue(int fd, const char* name, std::string& value)
{
    const ssize_t size = fgetxattr(fd, name, nullptr, 0);
    if (size < 0)
        return false;
    value.resize(std::size_t(size));
    return fgetxattr(fd, name, value.data(), value.size()) == size;
}

// Whether each of `attributes` is on `earlier` with the same value.
bool HasAttributes(int earlier, const std::vector<std::pair<std::string, std::string>>& attributes)
{
    std::string was;
    for (const auto& [name, value] : attributes) {
        if (!AttributeValue(earlier, name.c_str(), was) || was != value)
            return false;
    }
    return true;
}

// The extended attributes of the file at `fd` into `attributes`: false when they cannot be
// read. A file system without attributes gives the file none.
bool AttributesOf(int fd, std::vector<std::pair<std::string, std::string>>& attributes)
{
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP;
    std::string names(std::size_t(size), '\0');
    if (flistxattr(fd, names.data(), names.size()) != size)
        return false;
    std::string value;
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const char* name = names.c_str() + at;
        if (!AttributeValue(fd, name, value))
            return false;
        attributes.emplace_back(name, value);
    }
    return true;
}

}  // namespace

int OpenEarlierFile(const char* path)
{
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = open(path, flags | O_NOATIME);
    return fd < 0 && errno == EPERM ? open(path, flags) : fd;
}

bool EarlierFileIs(int earlier, const NewFile& file)
{
    return earlier >= 0 && SameStatus(earlier, file) && HasAttributes(earlier, file.attributes) &&
           SameBytes(earlier, file.bytes);
}

bool ReplacementChangesNothing(int earlier, int fd, std::string_view bytes)
{
    struct stat st;
    NewFile file{bytes, 0, 0, 0, {}};
    if (fstat(fd, &st) != 0 || !AttributesOf(fd, file.attributes))
        return false;
    file.mode = st.st_mode & 07777;
    file.owner = st.st_uid;
    file.group = st.st_gid;
    return EarlierFileIs(earlier, file);
}
