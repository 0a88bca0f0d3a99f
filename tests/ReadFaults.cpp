// ReadFaults.cpp: a library to preload (LD_PRELOAD) into a program so that one of its
// reads fails with EIO, as a failing disk makes it fail: the program's own calls and those
// GLib, GIO and GTK make alike. The calls counted are the stats (stat, lstat, fstat,
// fstatat, statx), the opens (open, openat, fopen) and the reads (read, pread, fread,
// fgets, readdir, getdents64), in the order the process makes them, counting from 1.
//
//   READ_FAULT_AT=N       the N-th counted call fails (0 or unset: none)
//   READ_FAULT_MATCH=TEXT only calls on a path containing TEXT are counted (a descriptor's
//                         path is the one it was opened with)
//   READ_FAULT_LOG=FILE   every counted call is written to FILE, one line each:
//                         "N KIND PATH", "!" after N for the one that failed
//
// For bench/read_faults.py and the end-to-end tests (QuesselTest.cpp).
// It defines read, fread and the like itself, which the C library's fortified inline
// versions of them would clash with.
#undef _FORTIFY_SOURCE

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// What the environment asked for, read at the first counted call.
struct Settings {
    long fail_at = 0;
    const char* match = nullptr;
    int log = -1;
};

constexpr int kMaxFd = 4096;
constexpr std::size_t kMaxPath = 512;
// The path each descriptor below kMaxFd was opened with; empty where it is not known.
char g_paths[kMaxFd][kMaxPath];
std::atomic<long> g_counted{0};
std::atomic<bool> g_ready{false};
Settings g_settings;

const Settings& Asked()
{
    if (!g_ready.load(std::memory_order_acquire)) {
        Settings settings;
        if (const char* at = std::getenv("READ_FAULT_AT"))
            settings.fail_at = std::atol(at);
        if (const char* match = std::getenv("READ_FAULT_MATCH"); match && *match)
            settings.match = match;
        if (const char* log = std::getenv("READ_FAULT_LOG"); log && *log)
            settings.log = int(syscall(SYS_openat, AT_FDCWD, log,
                                       O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
        g_settings = settings;
        g_ready.store(true, std::memory_order_release);
    }
    return g_settings;
}

const char* PathOf(int fd)
{
    return fd >= 0 && fd < kMaxFd ? g_paths[fd] : "";
}

void Remember(int fd, const char* path)
{
    if (fd >= 0 && fd < kMaxFd) {
        std::strncpy(g_paths[fd], path ? path : "", kMaxPath - 1);
        g_paths[fd][kMaxPath - 1] = '\0';
    }
}

void Log(const Settings& settings, long index, bool failed, const char* kind, const char* path)
{
    if (settings.log < 0)
        return;
    char line[kMaxPath + 64];
    const int length =
        std::snprintf(line, sizeof line, "%ld%s %s %s\n", index, failed ? "!" : "", kind, path);
    if (length > 0)
        syscall(SYS_write, settings.log, line, std::size_t(std::min<int>(length, sizeof line - 1)));
}

// Whether this call, of `kind` on `path`, is the one to fail: then errno is EIO.
bool Fails(const char* kind, const char* path)
{
    const int saved = errno;
    const Settings& settings = Asked();
    if (path == nullptr)
        path = "";
    if (settings.match != nullptr && std::strstr(path, settings.match) == nullptr) {
        errno = saved;
        return false;
    }
    const long index = ++g_counted;
    const bool failed = index == settings.fail_at;
    Log(settings, index, failed, kind, path);
    errno = failed ? EIO : saved;
    return failed;
}

template <class Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool HasMode(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

}  // namespace

#define READ_FAULTS_MODE(flags, last)             \
    mode_t mode = 0;                              \
    if (HasMode(flags)) {                         \
        va_list arguments;                        \
        va_start(arguments, last);                \
        mode = mode_t(va_arg(arguments, unsigned)); \
        va_end(arguments);                        \
    }

#define READ_FAULTS_OPEN(name)                                                  \
    extern "C" int name(const char* path, int flags, ...)                       \
    {                                                                           \
        READ_FAULTS_MODE(flags, flags)                                          \
        static const auto next = Next<int (*)(const char*, int, ...)>(#name);   \
        if (Fails("open", path))                                                \
            return -1;                                                          \
        const int fd = next(path, flags, mode);                                 \
        Remember(fd, path);                                                     \
        return fd;                                                              \
    }
READ_FAULTS_OPEN(open)
READ_FAULTS_OPEN(open64)

#define READ_FAULTS_OPENAT(name)                                                   \
    extern "C" int name(int folder, const char* path, int flags, ...)              \
    {                                                                              \
        READ_FAULTS_MODE(flags, flags)                                             \
        static const auto next = Next<int (*)(int, const char*, int, ...)>(#name); \
        if (Fails("open", path))                                                   \
            return -1;                                                             \
        const int fd = next(folder, path, flags, mode);                            \
        Remember(fd, path);                                                        \
        return fd;                                                                 \
    }
READ_FAULTS_OPENAT(openat)
READ_FAULTS_OPENAT(openat64)

#define READ_FAULTS_CHECKED_OPEN(name)                                        \
    extern "C" int name(const char* path, int flags)                          \
    {                                                                         \
        static const auto next = Next<int (*)(const char*, int)>(#name);      \
        if (Fails("open", path))                                              \
            return -1;                                                        \
        const int fd = next(path, flags);                                     \
        Remember(fd, path);                                                   \
        return fd;                                                            \
    }
READ_FAULTS_CHECKED_OPEN(__open_2)
READ_FAULTS_CHECKED_OPEN(__open64_2)

#define READ_FAULTS_FOPEN(name)                                                        \
    extern "C" FILE* name(const char* path, const char* how)                           \
    {                                                                                  \
        static const auto next = Next<FILE* (*)(const char*, const char*)>(#name);     \
        if (Fails("open", path))                                                       \
            return nullptr;                                                            \
        FILE* file = next(path, how);                                                  \
        if (file != nullptr)                                                           \
            Remember(fileno(file), path);                                              \
        return file;                                                                   \
    }
READ_FAULTS_FOPEN(fopen)
READ_FAULTS_FOPEN(fopen64)

#define READ_FAULTS_STAT(name, type)                                               \
    extern "C" int name(const char* path, type* st)                                \
    {                                                                              \
        static const auto next = Next<int (*)(const char*, type*)>(#name);         \
        return Fails("stat", path) ? -1 : next(path, st);                          \
    }
READ_FAULTS_STAT(stat, struct stat)
READ_FAULTS_STAT(stat64, struct stat64)
READ_FAULTS_STAT(lstat, struct stat)
READ_FAULTS_STAT(lstat64, struct stat64)

#define READ_FAULTS_FSTAT(name, type)                                              \
    extern "C" int name(int fd, type* st)                                          \
    {                                                                              \
        static const auto next = Next<int (*)(int, type*)>(#name);                 \
        return Fails("fstat", PathOf(fd)) ? -1 : next(fd, st);                     \
    }
READ_FAULTS_FSTAT(fstat, struct stat)
READ_FAULTS_FSTAT(fstat64, struct stat64)

// The path a call relative to `folder` names, for the match and the log.
#define READ_FAULTS_AT_PATH(folder, path, flags) \
    ((path)[0] == '\0' && ((flags) & AT_EMPTY_PATH) != 0 ? PathOf(folder) : (path))

#define READ_FAULTS_FSTATAT(name, type)                                               \
    extern "C" int name(int folder, const char* path, type* st, int flags)            \
    {                                                                                 \
        static const auto next = Next<int (*)(int, const char*, type*, int)>(#name);  \
        return Fails("stat", READ_FAULTS_AT_PATH(folder, path, flags)) ? -1 :         \
                                                                        next(folder, path, st, flags); \
    }
READ_FAULTS_FSTATAT(fstatat, struct stat)
READ_FAULTS_FSTATAT(fstatat64, struct stat64)

extern "C" int statx(int folder, const char* path, int flags, unsigned mask, struct statx* st)
{
    static const auto next =
        Next<int (*)(int, const char*, int, unsigned, struct statx*)>("statx");
    return Fails("stat", READ_FAULTS_AT_PATH(folder, path, flags)) ? -1 :
                                                                    next(folder, path, flags, mask, st);
}

extern "C" ssize_t read(int fd, void* data, std::size_t size)
{
    static const auto next = Next<ssize_t (*)(int, void*, std::size_t)>("read");
    return Fails("read", PathOf(fd)) ? -1 : next(fd, data, size);
}

#define READ_FAULTS_PREAD(name)                                                         \
    extern "C" ssize_t name(int fd, void* data, std::size_t size, off_t offset)         \
    {                                                                                   \
        static const auto next = Next<ssize_t (*)(int, void*, std::size_t, off_t)>(#name); \
        return Fails("read", PathOf(fd)) ? -1 : next(fd, data, size, offset);           \
    }
READ_FAULTS_PREAD(pread)
READ_FAULTS_PREAD(pread64)

// A stream's read fails as stdio's do: its error flag set.
extern "C" std::size_t fread(void* data, std::size_t size, std::size_t count, FILE* file)
{
    static const auto next = Next<std::size_t (*)(void*, std::size_t, std::size_t, FILE*)>("fread");
    if (Fails("read", PathOf(fileno(file)))) {
        file->_flags |= _IO_ERR_SEEN;
        return 0;
    }
    return next(data, size, count, file);
}

extern "C" char* fgets(char* line, int size, FILE* file)
{
    static const auto next = Next<char* (*)(char*, int, FILE*)>("fgets");
    if (Fails("read", PathOf(fileno(file)))) {
        file->_flags |= _IO_ERR_SEEN;
        return nullptr;
    }
    return next(line, size, file);
}

#define READ_FAULTS_READDIR(name, type)                                 \
    extern "C" type* name(DIR* folder)                                  \
    {                                                                   \
        static const auto next = Next<type* (*)(DIR*)>(#name);          \
        return Fails("read", PathOf(dirfd(folder))) ? nullptr : next(folder); \
    }
READ_FAULTS_READDIR(readdir, struct dirent)
READ_FAULTS_READDIR(readdir64, struct dirent64)

extern "C" ssize_t getdents64(int fd, void* data, std::size_t size)
{
    static const auto next = Next<ssize_t (*)(int, void*, std::size_t)>("getdents64");
    return Fails("read", PathOf(fd)) ? -1 : next(fd, data, size);
}

// A folder opened by path: its descriptor's path is known for readdir.
extern "C" DIR* opendir(const char* path)
{
    static const auto next = Next<DIR* (*)(const char*)>("opendir");
    if (Fails("open", path))
        return nullptr;
    DIR* folder = next(path);
    if (folder != nullptr)
        Remember(dirfd(folder), path);
    return folder;
}
