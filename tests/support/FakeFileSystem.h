// FakeFileSystem.h: file systems for tests that fail chosen calls, and putting one in use
// for the length of a test.
#pragma once

#include <cerrno>
#include <fcntl.h>

#include <mutex>
#include <thread>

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

// The calls a test can make fail on their n-th call: those of the write path, then those
// only the read side makes.
enum class Call {
    kLstat, kAccess, kOpen, kChown, kChmod, kWrite, kSetType, kLink, kClose, kRename,
    kStat, kFstat, kRead, kRealPath,
};

struct Fault {
    Call call = Call::kOpen;
    int fail_at = 0;  // the call that fails, counting from 1; 0 for none
    int error = 0;
    bool no_tmpfile = false;  // O_TMPFILE refused, as file systems without it do
    int seen = 0;             // calls of `call` so far
    int seen_elsewhere = 0;   // of them, those made on other threads than the test's
};

// The real file system, but for the one call a fault makes fail; its calls counted in
// the order the threads make them (the workers making thumbnails ahead read through it).
class FaultyFileSystem : public RealFileSystem {
public:
    Fault fault;  // read and set while no other thread makes calls

    int Stat(const char* path, struct stat* st) override
    {
        return Fails(Call::kStat) ? -1 : RealFileSystem::Stat(path, st);
    }
    int Fstat(int fd, struct stat* st) override
    {
        return Fails(Call::kFstat) ? -1 : RealFileSystem::Fstat(fd, st);
    }
    ssize_t Read(int fd, void* data, std::size_t size) override
    {
        return Fails(Call::kRead) ? -1 : RealFileSystem::Read(fd, data, size);
    }
    char* RealPath(const char* path) override
    {
        return Fails(Call::kRealPath) ? nullptr : RealFileSystem::RealPath(path);
    }
    int Lstat(const char* path, struct stat* st) override
    {
        return Fails(Call::kLstat) ? -1 : RealFileSystem::Lstat(path, st);
    }
    int Access(const char* path, int mode) override
    {
        return Fails(Call::kAccess) ? -1 : RealFileSystem::Access(path, mode);
    }
    int Open(const char* path, int flags, mode_t mode) override
    {
        if (fault.no_tmpfile && RefusesUnnamedFile(flags))
            return -1;
        return Fails(Call::kOpen) ? -1 : RealFileSystem::Open(path, flags, mode);
    }
    int Fchown(int fd, uid_t uid, gid_t gid) override
    {
        return Fails(Call::kChown) ? -1 : RealFileSystem::Fchown(fd, uid, gid);
    }
    int Fchmod(int fd, mode_t mode) override
    {
        return Fails(Call::kChmod) ? -1 : RealFileSystem::Fchmod(fd, mode);
    }
    ssize_t Write(int fd, const void* data, std::size_t size) override
    {
        return Fails(Call::kWrite) ? -1 : RealFileSystem::Write(fd, data, size);
    }
    int Fsetxattr(int fd, const char* name, const void* value, std::size_t size,
                  int flags) override
    {
        return Fails(Call::kSetType) ? -1 : RealFileSystem::Fsetxattr(fd, name, value, size, flags);
    }
    int Link(const char* from, const char* to) override
    {
        return Fails(Call::kLink) ? -1 : RealFileSystem::Link(from, to);
    }
    int Close(int fd) override
    {
        const int closed = RealFileSystem::Close(fd);  // a failed close has closed all the same
        return Fails(Call::kClose) ? -1 : closed;
    }
    int Rename(const char* from, const char* to) override
    {
        return Fails(Call::kRename) ? -1 : RealFileSystem::Rename(from, to);
    }

private:
    bool Fails(Call call)
    {
        const std::lock_guard<std::mutex> held(lock_);
        if (call != fault.call)
            return false;
        fault.seen_elsewhere += std::this_thread::get_id() == test_thread_ ? 0 : 1;
        if (++fault.seen != fault.fail_at)
            return false;
        errno = fault.error;
        return true;
    }

    std::mutex lock_;
    const std::thread::id test_thread_ = std::this_thread::get_id();
};

// `files` is the file system in use while this lives; then the real one again.
class FileSystemInUse {
public:
    explicit FileSystemInUse(FileSystem& files) { UseFileSystem(&files); }
    ~FileSystemInUse() { UseFileSystem(nullptr); }
    FileSystemInUse(const FileSystemInUse&) = delete;
    FileSystemInUse& operator=(const FileSystemInUse&) = delete;
};
