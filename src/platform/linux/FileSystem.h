// FileSystem.h: the file-system calls the program makes, behind one interface so tests can
// put a file system in that fails any of them.
#pragma once

#include <cstddef>
#include <sys/stat.h>
#include <sys/types.h>

// Each method is the system call of its name: its result, with errno set when it fails.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual int Open(const char* path, int flags, mode_t mode) = 0;
    virtual ssize_t Read(int fd, void* data, std::size_t size) = 0;
    virtual ssize_t Write(int fd, const void* data, std::size_t size) = 0;
    virtual int Close(int fd) = 0;
    virtual int Fstat(int fd, struct stat* st) = 0;
    virtual int Stat(const char* path, struct stat* st) = 0;
    virtual int Lstat(const char* path, struct stat* st) = 0;
    // realpath with a buffer of its own: a malloc'd absolute path, or null.
    virtual char* RealPath(const char* path) = 0;
    // Whether the real user may reach `path` so (faccessat without flags).
    virtual int Access(const char* path, int mode) = 0;
    virtual int Fchown(int fd, uid_t owner, gid_t group) = 0;
    virtual int Fchmod(int fd, mode_t mode) = 0;
    virtual int Fsetxattr(int fd, const char* name, const void* value, std::size_t size,
                          int flags) = 0;
    // linkat with AT_SYMLINK_FOLLOW.
    virtual int Link(const char* from, const char* to) = 0;
    virtual int Rename(const char* from, const char* to) = 0;
    virtual int Unlink(const char* path) = 0;
    // getdents64: the next entries of the folder open at `fd`, as struct dirent64 records.
    virtual ssize_t ReadFolder(int fd, void* data, std::size_t size) = 0;
};

// The kernel's calls. Tests derive from it and override the calls they make fail.
class RealFileSystem : public FileSystem {
public:
    int Open(const char* path, int flags, mode_t mode) override;
    ssize_t Read(int fd, void* data, std::size_t size) override;
    ssize_t Write(int fd, const void* data, std::size_t size) override;
    int Close(int fd) override;
    int Fstat(int fd, struct stat* st) override;
    int Stat(const char* path, struct stat* st) override;
    int Lstat(const char* path, struct stat* st) override;
    char* RealPath(const char* path) override;
    int Access(const char* path, int mode) override;
    int Fchown(int fd, uid_t owner, gid_t group) override;
    int Fchmod(int fd, mode_t mode) override;
    int Fsetxattr(int fd, const char* name, const void* value, std::size_t size,
                  int flags) override;
    int Link(const char* from, const char* to) override;
    int Rename(const char* from, const char* to) override;
    int Unlink(const char* path) override;
    ssize_t ReadFolder(int fd, void* data, std::size_t size) override;
};

// The file system in use where the platform's calls cannot take one (BNode, entry
// references, the file manager's icon, a default OutputFile): the real one unless a test
// has put another in.
FileSystem& Files();

// Whether `files` is the real file system.
bool IsReal(const FileSystem& files);

// The seam for tests: `files` (which must outlive its use) for every later call of
// Files(); nullptr puts the real one back.
void UseFileSystem(FileSystem* files);
