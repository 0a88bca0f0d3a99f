// InPlaceFile.cpp: writing into the named file itself: O_NOFOLLOW and O_NONBLOCK, emptied
// first and emptied again, or removed when this made it, on failure.
#include "platform/InPlaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// What is at `path` may be written: nothing (*exists false) or a regular file. Looked at
// without opening it, so a FIFO or a device is refused before anything could block.
status_t CheckName(const char* path, bool* exists)
{
    struct stat st;
    *exists = lstat(path, &st) == 0;
    if (!*exists)
        return errno == ENOENT ? B_OK : StatusFromErrno(errno);
    if (S_ISLNK(st.st_mode))
        return StatusFromErrno(ELOOP);
    if (S_ISDIR(st.st_mode))
        return B_IS_A_DIRECTORY;
    return S_ISREG(st.st_mode) ? B_OK : B_FILE_EXISTS;
}

}  // namespace

InPlaceFile::~InPlaceFile()
{
    Discard();
}

status_t InPlaceFile::Open(const char* path, mode_t allowed)
{
    Discard();
    path_ = path;
    bool exists = false;
    if (const status_t checked = CheckName(path, &exists); checked != B_OK)
        return checked;
    constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    fd_ = open(path, exists ? kFlags : kFlags | O_CREAT | O_EXCL, 0666 & allowed);
    made_ = !exists && fd_ >= 0;
    if (fd_ < 0)
        return StatusFromErrno(errno);
    const status_t status = Start(allowed);
    if (status != B_OK)
        Discard();
    return status;
}

// Checks that what was opened is a regular file (it may have been swapped since it was
// looked at), notes which one, takes from it the permission bits outside `allowed`,
// empties it and makes the stream.
status_t InPlaceFile::Start(mode_t allowed)
{
    struct stat st {};
    if (fstat(fd_, &st) != 0)
        return StatusFromErrno(errno);
    device_ = st.st_dev;
    inode_ = st.st_ino;
    if (!S_ISREG(st.st_mode))
        return B_FILE_EXISTS;
    const mode_t outside = st.st_mode & 0777 & ~allowed;
    if (outside != 0 && fchmod(fd_, st.st_mode & 07777 & ~outside) != 0) {
        // Another's file, which this did not make: closed as it was, nothing to take back.
        const status_t refused = StatusFromErrno(errno);
        close(std::exchange(fd_, -1));
        return refused;
    }
    if (ftruncate(fd_, 0) != 0)
        return StatusFromErrno(errno);
    const int stream_fd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (stream_fd < 0)
        return StatusFromErrno(errno);
    fp_ = fdopen(stream_fd, "w");
    if (fp_ != nullptr)
        return B_OK;
    const status_t failed = StatusFromErrno(errno);
    close(stream_fd);
    return failed;
}

status_t InPlaceFile::Commit()
{
    if (fp_ == nullptr)
        return B_BAD_VALUE;
    status_t status = B_OK;
    if (std::fflush(fp_) != 0)
        status = StatusFromErrno(errno);
    else if (std::ferror(fp_) != 0)  // a write that failed before
        status = B_IO_ERROR;
    if (std::fclose(fp_) != 0 && status == B_OK)
        status = StatusFromErrno(errno);
    fp_ = nullptr;
    if (status != B_OK) {
        Discard();
        return status;
    }
    const int closed = close(fd_);
    fd_ = -1;
    made_ = false;
    return closed == 0 ? B_OK : StatusFromErrno(errno);
}

// Takes back what was written: empties the file, and removes it when this made it and it
// is still the one at the name.
void InPlaceFile::Discard()
{
    if (fp_ != nullptr)
        std::fclose(fp_);
    fp_ = nullptr;
    if (fd_ < 0)
        return;
    struct stat st {};
    const int saved_errno = errno;
    if (ftruncate(fd_, 0) == 0 && made_ && lstat(path_.c_str(), &st) == 0 &&
        st.st_dev == device_ && st.st_ino == inode_)
        unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
    made_ = false;
    errno = saved_errno;
}
