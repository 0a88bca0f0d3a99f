// Syscalls.h: the system calls that can fail, behind one table so tests can fail any of them.
#pragma once

#include <cstddef>
#include <sys/types.h>

struct Syscalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    int (*close)(int fd);
    int (*fsetxattr)(int fd, const char* name, const void* value, std::size_t size, int flags);
};

// The table in use; tests may replace entries and must restore them.
Syscalls& System();
