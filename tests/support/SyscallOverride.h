// SyscallOverride.h: replaces entries of the system-call table for one test, then restores it.
#pragma once

#include <cerrno>
#include <fcntl.h>

#include "platform/linux/Syscalls.h"

// For an `open` that acts as a file system without unnamed files: true, with errno set as
// such a file system sets it, for an O_TMPFILE open.
inline bool RefusesUnnamedFile(int flags)
{
    if ((flags & O_TMPFILE) != O_TMPFILE)
        return false;
    errno = EOPNOTSUPP;
    return true;
}

class SyscallOverride {
public:
    SyscallOverride() : saved_(System()) {}
    ~SyscallOverride() { System() = saved_; }
    SyscallOverride(const SyscallOverride&) = delete;
    SyscallOverride& operator=(const SyscallOverride&) = delete;

    Syscalls& Table() { return System(); }
    const Syscalls& Real() const { return saved_; }

private:
    Syscalls saved_;
};
