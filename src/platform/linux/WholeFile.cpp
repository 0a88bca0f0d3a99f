// WholeFile.cpp: a hidden file beside the target, renamed over it once written.
#include "platform/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// The new file's hidden name: ".LEAF.XXXXXX" in the target's folder.
std::string TemporaryPattern(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t leaf = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, leaf) + "." + path.substr(leaf) + ".XXXXXX";
}

status_t WriteAndClose(int fd, const std::function<status_t(std::FILE*)>& write)
{
    std::FILE* stream = fdopen(fd, "w");
    if (stream == nullptr) {
        close(fd);
        return B_NO_MEMORY;
    }
    status_t status = write(stream);
    if (std::fflush(stream) != 0 && status == B_OK)
        status = StatusFromErrno(errno);
    if (std::ferror(stream) && status == B_OK)
        status = B_IO_ERROR;
    if (std::fclose(stream) != 0 && status == B_OK)
        status = StatusFromErrno(errno);
    return status;
}

}  // namespace

status_t WriteWholeFile(const char* path, const std::function<status_t(std::FILE*)>& write)
{
    std::string temporary = TemporaryPattern(path);
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return StatusFromErrno(errno);
    // mkostemp makes the file 0600; give it the mode a newly created file would have.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    status_t status = WriteAndClose(fd, write);
    if (status == B_OK && rename(temporary.c_str(), path) != 0)
        status = StatusFromErrno(errno);
    if (status != B_OK)
        unlink(temporary.c_str());
    return status;
}
