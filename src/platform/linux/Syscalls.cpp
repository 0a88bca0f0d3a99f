// Syscalls.cpp: the real system calls.
#include "platform/linux/Syscalls.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

// Returns one process-wide, mutable table, so a replaced entry stays replaced for every later
// caller.
Syscalls& System()
{
    // Filled by position: link and rename share a type, so swapping them would still compile.
    static Syscalls table = {
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        ::write,
        ::close,
        ::fsetxattr,
        ::lstat,
        [](const char* path, int mode) { return ::faccessat(AT_FDCWD, path, mode, 0); },
        ::fchown,
        ::fchmod,
        [](const char* from, const char* to) {
            // With the flag, a symlink at `from` yields a link to its target, not to itself.
            return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
        },
        ::rename,
        ::unlink,
    };
    return table;
}
