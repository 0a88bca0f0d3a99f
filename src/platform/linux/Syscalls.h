// Syscalls.h: the system calls that can fail, behind one table so tests can fail any of them.
#pragma once

#include <cstddef>
#include <sys/stat.h>
#include <sys/types.h>

struct Syscalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    int (*close)(int fd);
    int (*fsetxattr)(int fd, const char* name, const void* value, std::size_t size, int flags);
    // What is at a name, and whether the real user may write it (faccessat without flags).
    int (*lstat)(const char* path, struct stat* st);
    int (*access)(const char* path, int mode);
    int (*fchown)(int fd, uid_t owner, gid_t group);
    int (*fchmod)(int fd, mode_t mode);
    // Naming a new file: linkat with AT_SYMLINK_FOLLOW, rename over, and unlink.
    int (*link)(const char* from, const char* to);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
};

// The table in use; tests may replace entries and must restore them.
Syscalls& System();
