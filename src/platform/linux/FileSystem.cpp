// FileSystem.cpp: the real file-system calls, and the one in use.
#include "platform/linux/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The one real file system, built on the first call and kept at the same address until exit, which
// lets IsReal compare addresses.
RealFileSystem& Real()
{
    static RealFileSystem real;
    return real;
}

// Not owned; null stands for the real file system, so Files() works before anything has been set.
FileSystem* g_in_use = nullptr;

}  // namespace

int RealFileSystem::Open(const char* path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

ssize_t RealFileSystem::Read(int fd, void* data, std::size_t size)
{
    return ::read(fd, data, size);
}

ssize_t RealFileSystem::Write(int fd, const void* data, std::size_t size)
{
    return ::write(fd, data, size);
}

int RealFileSystem::Close(int fd)
{
    return ::close(fd);
}

int RealFileSystem::Fstat(int fd, struct stat* st)
{
    return ::fstat(fd, st);
}

int RealFileSystem::Stat(const char* path, struct stat* st)
{
    return ::stat(path, st);
}

int RealFileSystem::Lstat(const char* path, struct stat* st)
{
    return ::lstat(path, st);
}

char* RealFileSystem::RealPath(const char* path)
{
    // With a null buffer realpath allocates the result, which the caller must release with free().
    return ::realpath(path, nullptr);
}

int RealFileSystem::Access(const char* path, int mode)
{
    return ::faccessat(AT_FDCWD, path, mode, 0);
}

int RealFileSystem::Fchown(int fd, uid_t owner, gid_t group)
{
    return ::fchown(fd, owner, group);
}

int RealFileSystem::Fchmod(int fd, mode_t mode)
{
    return ::fchmod(fd, mode);
}

int RealFileSystem::Fsetxattr(int fd, const char* name, const void* value, std::size_t size,
                              int flags)
{
    return ::fsetxattr(fd, name, value, size, flags);
}

int RealFileSystem::Link(const char* from, const char* to)
{
    // The flag links what a symlink points to, so `from` may be a /proc/self/fd/N path; without it
    // the symlink itself would be linked.
    return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}

int RealFileSystem::Rename(const char* from, const char* to)
{
    return ::rename(from, to);
}

int RealFileSystem::Unlink(const char* path)
{
    return ::unlink(path);
}

ssize_t RealFileSystem::ReadFolder(int fd, void* data, std::size_t size)
{
    // Gives the bytes filled, not a count of entries, and 0 at the folder's end, so callers repeat
    // it.
    return ::getdents64(fd, data, size);
}

FileSystem& Files()
{
    return g_in_use != nullptr ? *g_in_use : Real();
}

bool IsReal(const FileSystem& files)
{
    // Compares identity, not type: a test's object derived from RealFileSystem is not the real
    // one, even if it overrides nothing.
    return &files == &Real();
}

void UseFileSystem(FileSystem* files)
{
    g_in_use = files;
}
