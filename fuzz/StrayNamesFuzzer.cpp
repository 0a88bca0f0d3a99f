// StrayNamesFuzzer.cpp: libFuzzer target for the look through a folder for strays, whose
// names anyone who may write the folder chooses, as is the command name in a process's
// /proc stat line. The folder and /proc are a file system made up from the input.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/linux/FileSystem.h"
#include "platform/linux/HiddenName.h"

namespace {

constexpr int kBootFd = 100, kSelfFd = 101, kOtherFd = 102, kFolderFd = 103;
constexpr char kSelfStat[] =
    "4242 (fuzz) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 12345 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";

// The input: the stat line every other process has, then a NUL, then the folder's names,
// one a line.
class MadeUpFiles : public RealFileSystem {
public:
    MadeUpFiles(std::string_view other_stat, std::string_view names)
        : other_stat_(other_stat), names_(names)
    {
    }

    int Open(const char* path, int, mode_t) override
    {
        const std::string_view name = path;
        offset_ = 0;
        if (name == "/proc/sys/kernel/random/boot_id")
            return kBootFd;
        if (name == "/proc/self/stat")
            return kSelfFd;
        if (name.starts_with("/proc/"))
            return other_stat_.empty() ? (errno = ENOENT, -1) : kOtherFd;
        return kFolderFd;
    }
    ssize_t Read(int fd, void* data, std::size_t size) override
    {
        const std::string_view text = fd == kBootFd ? std::string_view("fuzz-boot\n")
                                      : fd == kSelfFd ? std::string_view(kSelfStat)
                                                      : other_stat_;
        const std::size_t count = std::min(size, text.size() - std::min(offset_, text.size()));
        std::memcpy(data, text.data() + std::min(offset_, text.size()), count);
        offset_ += count;
        return ssize_t(count);
    }
    int Close(int) override { return 0; }
    int Stat(const char*, struct stat* st) override
    {
        *st = {};
        st->st_ino = 4026531836;
        return 0;
    }
    int Lstat(const char*, struct stat* st) override
    {
        *st = {};
        st->st_mode = S_IFREG | 0644;
        st->st_uid = getuid();
        return 0;
    }
    int Unlink(const char* path) override { return path[0] == '\0' ? __builtin_trap(), -1 : 0; }
    // Every name at once, as dirent64 records, then the end.
    ssize_t ReadFolder(int, void* data, std::size_t size) override
    {
        std::size_t at = 0;
        while (!names_.empty()) {
            const std::size_t end = std::min(names_.find('\n'), names_.size());
            const std::string_view name = names_.substr(0, end);
            const std::size_t length =
                (offsetof(dirent64, d_name) + name.size() + 1 + 7) / 8 * 8;
            if (at + length > size)
                break;
            char* record = static_cast<char*>(data) + at;
            reinterpret_cast<dirent64*>(record)->d_reclen = static_cast<unsigned short>(length);
            char* stored = record + offsetof(dirent64, d_name);
            std::memcpy(stored, name.data(), name.size());
            stored[name.size()] = '\0';
            at += length;
            names_.remove_prefix(std::min(end + 1, names_.size()));
        }
        return ssize_t(at);
    }

private:
    std::string_view other_stat_;
    std::string_view names_;
    std::size_t offset_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(input.find('\0'), input.size());
    const std::string_view names = input.substr(std::min(split + 1, input.size()));
    // A folder's names hold no NUL, and none is longer than NAME_MAX.
    for (std::size_t at = 0; at <= names.size();) {
        const std::size_t end = std::min(names.find('\n', at), names.size());
        if (end - at > NAME_MAX || names.substr(at, end - at).find('\0') != std::string_view::npos)
            return 0;
        at = end + 1;
    }
    MadeUpFiles files(input.substr(0, split), names);
    static unsigned long folders = 0;  // each input a folder not yet looked through
    RemoveStrays(files, "/fuzz/" + std::to_string(++folders));
    return 0;
}
