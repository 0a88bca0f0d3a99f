// SyscallOverride.h: replaces entries of the system-call table for one test, then restores it.
#pragma once

#include "platform/linux/Syscalls.h"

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
