// OutputFile.cpp: a new file written unseen (O_TMPFILE, else a hidden name beside the target)
// and renamed over the target once whole; every step goes through the system-call seam.
#include "platform/OutputFile.h"

#include <climits>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "platform/linux/Syscalls.h"
#include "platform/linux/UnchangedFile.h"

namespace {

// Hidden names are random; a taken one is tried again with another, this many times.
constexpr int kNameAttempts = 100;
// ".", the leaf, ".", then this many random letters.
constexpr std::size_t kRandomLetters = 6;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Unpredictable enough that a neighbour cannot keep taking the names first; O_EXCL and
// link's refusal to replace make a taken name harmless anyway.
std::uint64_t NextRandom()
{
    static std::uint64_t state = [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return std::uint64_t(now.tv_sec) << 30 ^ std::uint64_t(now.tv_nsec) ^
               std::uint64_t(getpid()) << 44;
    }();
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);  // splitmix64
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// A fresh name beside `path`, hidden by its leading dot: ".LEAF.XXXXXX", the leaf shortened
// so the name stays within NAME_MAX.
std::string HiddenSibling(const std::string& path)
{
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::size_t slash = path.rfind('/');
    const std::size_t leaf = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(0, leaf) + "." +
                       path.substr(leaf, NAME_MAX - 2 - kRandomLetters) + ".";
    std::uint64_t bits = NextRandom();
    for (std::size_t i = 0; i < kRandomLetters; ++i, bits /= sizeof kLetters - 1)
        name += kLetters[bits % (sizeof kLetters - 1)];
    return name;
}

// Hands fresh hidden names beside `path` to `take` until it takes one, and returns that
// name; "" with errno set when every attempt failed.
template <class Take>
std::string TakeHiddenName(const std::string& path, Take take)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = HiddenSibling(path);
        if (take(name.c_str()))
            return name;
        if (errno != EEXIST)
            break;
    }
    return {};
}

// What a replaced file hands on to the one that replaces it.
struct Kept {
    bool any = false;  // a regular file was there
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
};

// What is at `path` may be replaced: nothing, a link, or a regular file the real user may
// write, whose owner, group and permission bits then go into `kept`. Never opens or
// follows it.
status_t CheckName(const char* path, bool* taken, Kept* kept)
{
    struct stat st;
    *taken = false;
    *kept = {};
    if (System().lstat(path, &st) != 0)
        return errno == ENOENT ? B_OK : StatusFromErrno(errno);
    *taken = true;
    if (S_ISLNK(st.st_mode))
        return B_OK;
    if (S_ISDIR(st.st_mode))
        return B_IS_A_DIRECTORY;
    if (!S_ISREG(st.st_mode))
        return B_FILE_EXISTS;
    if (System().access(path, W_OK) != 0)
        return StatusFromErrno(errno);
    *kept = {true, st.st_uid, st.st_gid, mode_t(st.st_mode & 0777)};
    return B_OK;
}

// Gives the new file the earlier file's owner and group as far as the writer may: both,
// else the group alone, else neither (the writer's own stay). Before the permission bits,
// which a change of owner may clear. 0, or -1 with errno for a failure other than refusal.
int KeepOwnerAndMode(int fd, const Kept& kept)
{
    int owned = System().fchown(fd, kept.owner, kept.group);
    if (owned != 0 && errno == EPERM)
        owned = System().fchown(fd, uid_t(-1), kept.group);
    if (owned != 0 && errno != EPERM)
        return -1;
    return System().fchmod(fd, kept.mode);
}

}  // namespace

struct OutputFileCookie {
    static ssize_t Write(void* cookie, const char* data, std::size_t size)
    {
        auto* file = static_cast<OutputFile*>(cookie);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t written = System().write(file->fd_, data + done, size - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                file->Fail(written < 0 ? errno : ENOSPC);
                break;
            }
            done += std::size_t(written);
        }
        if (file->comparing_)
            file->written_.append(data, done);
        // stdio takes a short count as a failure and sets the stream's error state.
        return ssize_t(done);
    }
};

OutputFile::~OutputFile()
{
    Discard();
}

status_t OutputFile::Open(const char* path)
{
    Discard();
    failure_ = B_OK;
    path_ = path;
    Kept kept;
    if (const status_t checked = CheckName(path, &replacing_, &kept); checked != B_OK)
        return checked;
    comparing_ = kept.any;
    fd_ = System().open(FolderOf(path_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    unnamed_ = fd_ >= 0;
    // Kernels without O_TMPFILE take it for a plain open of the folder: EISDIR.
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        named_ = TakeHiddenName(path_, [this](const char* name) {
            fd_ = System().open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            return fd_ >= 0;
        });
    }
    if (fd_ < 0)
        return StatusFromErrno(errno);
    if (kept.any && KeepOwnerAndMode(fd_, kept) != 0)
        Fail(errno);
    if (failure_ == B_OK)
        fp_ = fopencookie(this, "w", {nullptr, OutputFileCookie::Write, nullptr, nullptr});
    if (fp_ == nullptr) {
        const status_t failed = failure_ != B_OK ? failure_ : B_NO_MEMORY;
        Discard();
        return failed;
    }
    // The writer hands over whole blocks; a second buffer would only copy them again.
    std::setvbuf(fp_, nullptr, _IONBF, 0);
    return B_OK;
}

status_t OutputFile::Commit()
{
    if (fp_ == nullptr)
        return B_BAD_VALUE;
    const bool had_error = std::ferror(fp_) != 0;
    if (std::fclose(fp_) != 0 || had_error)
        Fail(EIO);
    fp_ = nullptr;
    // An earlier file that already is what the new one would be is left as it is.
    if (failure_ == B_OK && comparing_ &&
        ReplacementChangesNothing(path_.c_str(), fd_, written_)) {
        Discard();
        return B_OK;
    }
    if (failure_ == B_OK && unnamed_)
        LinkUnnamed();
    CloseFile();
    if (failure_ == B_OK && named_ != path_ &&
        System().rename(named_.c_str(), path_.c_str()) != 0)
        Fail(errno);
    if (failure_ != B_OK) {
        Discard();
        return failure_;
    }
    named_.clear();
    return B_OK;
}

// An unnamed file takes the target's name at once when nothing is there; otherwise a
// hidden name first, for the rename over the earlier file.
void OutputFile::LinkUnnamed()
{
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    const auto link = [&self](const char* name) { return System().link(self, name) == 0; };
    if (replacing_)
        named_ = TakeHiddenName(path_, link);
    else if (link(path_.c_str()))
        named_ = path_;
    if (named_.empty())
        Fail(errno);
}

void OutputFile::CloseFile()
{
    const int result = System().close(fd_);
    fd_ = -1;
    if (result != 0)
        Fail(errno);
}

// Drops the new file, whatever name it has taken so far; what was at the target stays.
void OutputFile::Discard()
{
    if (fp_ != nullptr)
        std::fclose(fp_);
    fp_ = nullptr;
    if (fd_ >= 0)
        CloseFile();
    if (!named_.empty())
        System().unlink(named_.c_str());
    named_.clear();
    unnamed_ = false;
    replacing_ = false;
    comparing_ = false;
    written_.clear();
}

void OutputFile::Fail(int error)
{
    if (failure_ == B_OK)
        failure_ = StatusFromErrno(error);
}
