// Syscalls.cpp: the real system calls.
#include "platform/linux/Syscalls.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

Syscalls& System()
{
    static Syscalls table = {
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        ::write,
        ::close,
        ::fsetxattr,
    };
    return table;
}
