// NoUnnamedFiles.cpp: a library to preload (LD_PRELOAD) into a program so that it runs as
// on a file system without unnamed files (vfat, exFAT, NFS): an open with O_TMPFILE fails
// with EOPNOTSUPP, every other open goes on as it would. For bench/kill_strays.py.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);

bool Refused(int flags)
{
    if ((flags & O_TMPFILE) != O_TMPFILE)
        return false;
    errno = EOPNOTSUPP;
    return true;
}

template <class Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The mode is there only with O_CREAT or O_TMPFILE, as open(2) reads it.
#define QUESSEL_MODE_ARGUMENT(flags, last)                       \
    mode_t mode = 0;                                             \
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) { \
        va_list arguments;                                       \
        va_start(arguments, last);                               \
        mode = mode_t(va_arg(arguments, unsigned));              \
        va_end(arguments);                                       \
    }

extern "C" int open(const char* path, int flags, ...)
{
    QUESSEL_MODE_ARGUMENT(flags, flags)
    static const auto next = Next<OpenFunction>("open");
    return Refused(flags) ? -1 : next(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...)
{
    QUESSEL_MODE_ARGUMENT(flags, flags)
    static const auto next = Next<OpenFunction>("open64");
    return Refused(flags) ? -1 : next(path, flags, mode);
}

extern "C" int openat(int folder, const char* path, int flags, ...)
{
    QUESSEL_MODE_ARGUMENT(flags, flags)
    static const auto next = Next<OpenAtFunction>("openat");
    return Refused(flags) ? -1 : next(folder, path, flags, mode);
}
