// FakeFileSystem.h: file systems for tests that fail chosen calls, and putting one in use
// for the length of a test.
#pragma once

#include <cerrno>
#include <fcntl.h>

#include "platform/linux/FileSystem.h"

// For an `open` that acts as a file system without unnamed files: true, with errno set as
// such a file system sets it, for an O_TMPFILE open.
inline bool RefusesUnnamedFile(int flags)
{
    if ((flags & O_TMPFILE) != O_TMPFILE)
        return false;
    errno = EOPNOTSUPP;
    return true;
}

// The real file system, except that unnamed files are refused.
class NoUnnamedFiles : public RealFileSystem {
public:
    int Open(const char* path, int flags, mode_t mode) override
    {
        return RefusesUnnamedFile(flags) ? -1 : RealFileSystem::Open(path, flags, mode);
    }
};

// `files` is the file system in use while this lives; then the real one again.
class FileSystemInUse {
public:
    explicit FileSystemInUse(FileSystem& files) { UseFileSystem(&files); }
    ~FileSystemInUse() { UseFileSystem(nullptr); }
    FileSystemInUse(const FileSystemInUse&) = delete;
    FileSystemInUse& operator=(const FileSystemInUse&) = delete;
};
