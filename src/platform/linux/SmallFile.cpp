// SmallFile.cpp: a bounded read through open, fstat and read of a file system.
#include "platform/SmallFile.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

#include "platform/linux/FileSystem.h"

namespace {

class FileDescriptor {
public:
    FileDescriptor(FileSystem& files, int fd) : files_(files), fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            files_.Close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }

private:
    FileSystem& files_;
    int fd_;
};

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// A regular file of at most `limit` bytes, whose size goes to `size`.
status_t CheckKind(FileSystem& files, int fd, std::size_t limit, std::size_t* size)
{
    struct stat st;
    if (files.Fstat(fd, &st) != 0)
        return StatusFromErrno(errno);
    if (S_ISDIR(st.st_mode))
        return StatusFromErrno(EISDIR);
    if (!S_ISREG(st.st_mode))
        return B_BAD_TYPE;
    *size = std::size_t(st.st_size);
    return *size > limit ? StatusFromErrno(EFBIG) : B_OK;
}

// Reads the file open at `fd`, which fstat found regular and of `size` bytes, at most
// `limit`.
status_t ReadChecked(FileSystem& files, int fd, std::size_t size, std::size_t limit,
                     std::string& bytes)
{
    // Room for the size fstat gave and one byte more, which shows a file that grew since;
    // a file that grows gets more room, up to one byte past the bound.
    bytes.resize(size + 1);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = files.Read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return StatusFromErrno(errno);
        if (got == 0)
            break;
        done += std::size_t(got);
        if (done == bytes.size() && done <= limit)
            bytes.resize(std::min(limit + 1, 2 * done));
    }
    bytes.resize(done);
    return done > limit ? StatusFromErrno(EFBIG) : B_OK;
}

}  // namespace

bool IsNoSmallFile(status_t read)
{
    return read == StatusFromErrno(ENOENT) || read == StatusFromErrno(ENOTDIR) ||
           read == StatusFromErrno(EACCES) ||
           read == StatusFromErrno(EISDIR) || read == StatusFromErrno(EFBIG) ||
           read == B_BAD_TYPE;
}

status_t ReadSmallFile(const char* path, std::size_t limit, std::string& bytes)
{
    return ReadSmallFile(Files(), path, limit, bytes);
}

status_t ReadSmallFile(const char* path, std::size_t limit, std::string& bytes,
                       mode_t* permissions)
{
    FileSystem& files = Files();
    const FileDescriptor file(files, files.Open(path, kReadFlags, 0));
    struct stat st;
    if (file.Get() < 0 || files.Fstat(file.Get(), &st) != 0)
        return StatusFromErrno(errno);
    *permissions = st.st_mode & 07777;
    return ReadSmallFile(files, file.Get(), limit, bytes);
}

status_t ReadSmallFile(FileSystem& files, const char* path, std::size_t limit, std::string& bytes)
{
    // Non-blocking, so that opening a FIFO returns at once and is then refused.
    const FileDescriptor file(files, files.Open(path, kReadFlags, 0));
    if (file.Get() < 0)
        return StatusFromErrno(errno);
    return ReadSmallFile(files, file.Get(), limit, bytes);
}

status_t ReadSmallFile(FileSystem& files, int fd, std::size_t limit, std::string& bytes)
{
    std::size_t size = 0;
    if (const status_t status = CheckKind(files, fd, limit, &size); status != B_OK)
        return status;
    return ReadChecked(files, fd, size, limit, bytes);
}

status_t ReadSizedFile(FileSystem& files, const char* path, std::size_t limit, std::string& bytes)
{
    const FileDescriptor file(files, files.Open(path, kReadFlags, 0));
    if (file.Get() < 0)
        return StatusFromErrno(errno);
    std::size_t size = 0;
    if (const status_t status = CheckKind(files, file.Get(), limit, &size); status != B_OK)
        return status;
    if (size == 0)
        return StatusFromErrno(ENODATA);
    return ReadChecked(files, file.Get(), size, limit, bytes);
}
