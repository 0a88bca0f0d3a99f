// OutputFile.cpp: a new file written unseen (O_TMPFILE, else a hidden name beside the target)
// and renamed over the target once whole; every step goes through its file system.
#include "platform/OutputFile.h"

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "platform/linux/FileSystem.h"
#include "platform/linux/HiddenName.h"
#include "platform/linux/LateClose.h"
#include "platform/linux/UnchangedFile.h"

namespace {

// Hidden names are random; a taken one is tried again with another, this many times.
constexpr int kNameAttempts = 100;
// A new file's permission bits before the umask, as any program's new file.
constexpr mode_t kNewFileMode = 0666;

// Whether /proc has shown an unnamed file's descriptor link on the real file system. Once
// it has, it is not looked at again: /proc stays as it is while a batch runs (were it
// unmounted, the link at Commit would fail and the earlier file stay). A test's file system
// is looked at every time.
std::atomic<bool> g_real_links_shown = false;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Hands fresh hidden names beside `path` to `take` until it takes one, and returns that
// name; "" with errno set when every attempt failed.
template <class Take>
std::string TakeHiddenName(FileSystem& files, const std::string& path, Take take)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = HiddenSibling(files, path);
        if (take(name.c_str()))
            return name;
        if (errno != EEXIST)
            break;
    }
    return {};
}

using Kept = OutputFile::Kept;

// What is at `path` may be replaced: nothing, a link, or a regular file the real user may
// write. When the real user owns that file, its owner, group and permission bits go into
// `kept`; a file someone else put there hands on nothing (in a shared folder a neighbour's
// 0666 file would otherwise make the new one writable by all). Never opens or follows it.
status_t CheckName(FileSystem& files, const char* path, bool* taken, Kept* kept)
{
    struct stat st;
    *taken = false;
    *kept = {};
    if (files.Lstat(path, &st) != 0)
        return errno == ENOENT ? B_OK : StatusFromErrno(errno);
    *taken = true;
    if (S_ISLNK(st.st_mode))
        return B_OK;
    if (S_ISDIR(st.st_mode))
        return B_IS_A_DIRECTORY;
    if (!S_ISREG(st.st_mode))
        return B_FILE_EXISTS;
    if (files.Access(path, W_OK) != 0)
        return StatusFromErrno(errno);
    if (st.st_uid == getuid())
        *kept = {true, st.st_uid, st.st_gid, mode_t(st.st_mode & 0777)};
    return B_OK;
}

// Gives the new file the earlier file's owner and group as far as the writer may: both,
// else the group alone, else neither (the writer's own stay). Before the permission bits,
// which a change of owner may clear. 0, or -1 with errno for a failure other than refusal.
int KeepOwnerAndMode(FileSystem& files, int fd, const Kept& kept)
{
    int owned = files.Fchown(fd, kept.owner, kept.group);
    if (owned != 0 && errno == EPERM)
        owned = files.Fchown(fd, uid_t(-1), kept.group);
    if (owned != 0 && errno != EPERM)
        return -1;
    return files.Fchmod(fd, kept.mode);
}

// Whether the process may give a file of its own the group `group`: its own or one of its
// supplementary groups.
bool InGroup(gid_t group)
{
    if (group == getegid())
        return true;
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(std::size_t(std::max(count, 0)));
    return count > 0 && getgroups(count, groups.data()) == count &&
           std::find(groups.begin(), groups.end(), group) != groups.end();
}

}  // namespace

struct OutputFileCookie {
    static ssize_t Write(void* cookie, const char* data, std::size_t size)
    {
        auto* file = static_cast<OutputFile*>(cookie);
        if (file->held_) {
            file->unchanged_ = false;
            file->written_.append(data, size);
            return ssize_t(size);
        }
        const std::size_t done = file->WriteOut(data, size) ? size : 0;
        if (file->comparing_)
            file->written_.append(data, done);
        // stdio takes a short count as a failure and sets the stream's error state.
        return ssize_t(done);
    }
};

OutputFile::OutputFile()
    : OutputFile(Files())
{
}

OutputFile::OutputFile(FileSystem& files)
    : files_(files)
{
}

OutputFile::~OutputFile()
{
    Discard();
}

status_t OutputFile::Open(const char* path, mode_t allowed)
{
    Discard();
    failure_ = B_OK;
    path_ = path;
    allowed_ = allowed;
    if (const status_t checked = CheckName(files_, path, &replacing_, &kept_); checked != B_OK)
        return checked;
    kept_.mode &= allowed_;
    comparing_ = kept_.any;
    if (MayHold()) {
        // The folder's own refusal shows now, as an open in it would show it.
        if (files_.Access(FolderOf(path_).c_str(), W_OK | X_OK) != 0)
            return StatusFromErrno(errno);
        held_ = true;
    } else if (const status_t made = Make(); made != B_OK) {
        Discard();
        return made;
    }
    fp_ = fopencookie(this, "w", {nullptr, OutputFileCookie::Write, nullptr, nullptr});
    if (fp_ == nullptr) {
        Discard();
        return B_NO_MEMORY;
    }
    // The writer hands over whole blocks; a second buffer would only copy them again.
    std::setvbuf(fp_, nullptr, _IONBF, 0);
    return B_OK;
}

// Whether the bytes may be held until it is known that an earlier file is not already what
// the new one would be: a file of the user's own is there, and the new file would surely get
// its owner and group (the writer is that owner and may give that group).
bool OutputFile::MayHold() const
{
    return kept_.any && geteuid() == kept_.owner && InGroup(kept_.group);
}

// The new file: unnamed, else under a hidden name beside the target, with what the earlier
// file hands on. A failure is its status.
status_t OutputFile::Make()
{
    const std::string folder = FolderOf(path_);
    if (!OpenUnnamed(folder) && (errno == EOPNOTSUPP || errno == EISDIR)) {
        RemoveStrays(files_, folder);
        named_ = TakeHiddenName(files_, path_, [this](const char* name) {
            fd_ = files_.Open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              kNewFileMode & allowed_);
            return fd_ >= 0;
        });
    }
    if (fd_ < 0)
        return StatusFromErrno(errno);
    if (kept_.any && KeepOwnerAndMode(files_, fd_, kept_) != 0)
        return StatusFromErrno(errno);
    return B_OK;
}

// Makes the new file of held bytes and attributes: false, with the failure kept, when any
// step fails.
bool OutputFile::MakeHeld()
{
    held_ = false;
    unchanged_ = false;
    if (const status_t made = Make(); made != B_OK) {
        failure_ = made;
        return false;
    }
    if (!WriteOut(written_.data(), written_.size()))
        return false;
    for (const auto& [name, value] : attributes_) {
        if (files_.Fsetxattr(fd_, name.c_str(), value.data(), value.size(), 0) != 0) {
            Fail(errno);
            return false;
        }
    }
    return true;
}

// Writes `size` bytes at `data` to the new file: false, with the failure kept, when they do
// not all go.
bool OutputFile::WriteOut(const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = files_.Write(fd_, data + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            Fail(written < 0 ? errno : ENOSPC);
            return false;
        }
        done += std::size_t(written);
    }
    return true;
}

// Whether the earlier file already is what the held bytes and attributes would make.
bool OutputFile::LeftAsItIs()
{
    return EarlierFileIs(OpenEarlier(),
                         {written_, kept_.mode, kept_.owner, kept_.group, attributes_});
}

// The file at the name opened afresh for a comparison from its start (OpenEarlierFile),
// held as earlier_.
int OutputFile::OpenEarlier()
{
    CloseEarlier();
    earlier_ = OpenEarlierFile(path_.c_str());
    return earlier_;
}

void OutputFile::CloseEarlier()
{
    if (earlier_ >= 0)
        close(earlier_);
    earlier_ = -1;
}

status_t OutputFile::SetAttribute(const char* name, std::string_view value)
{
    if (fp_ == nullptr || failure_ != B_OK)
        return fp_ == nullptr ? B_BAD_VALUE : failure_;
    const bool was_held = held_;
    if (held_) {
        attributes_.emplace_back(name, value);
        if (LeftAsItIs()) {
            unchanged_ = true;
            return B_OK;
        }
        attributes_.pop_back();
        if (!MakeHeld())
            return failure_;
    }
    if (files_.Fsetxattr(fd_, name, value.data(), value.size(), 0) != 0)
        return StatusFromErrno(errno);
    // Known to differ, now that the new file has the attribute the earlier one lacks or
    // differs from it in more: it replaces the earlier one without another look. Where the
    // file system takes no attribute, Commit compares again, the new file as made.
    if (was_held)
        comparing_ = false;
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
    if (failure_ == B_OK && held_) {
        if (unchanged_ || LeftAsItIs()) {
            Discard();
            return B_OK;
        }
        if (MakeHeld())
            comparing_ = false;
    }
    if (failure_ != B_OK) {
        Discard();
        return failure_;
    }
    if (comparing_ && ReplacementChangesNothing(OpenEarlier(), fd_, written_)) {
        Discard();
        return B_OK;
    }
    if (unnamed_)
        LinkUnnamed();
    CloseFile();
    // The earlier file is held through the rename only where its last close is the slow
    // part, on a local disk: a network or FUSE file system would keep a file still open
    // under another name until then, or refuse to rename over it.
    if (!WorthClosingLater(earlier_))
        CloseEarlier();
    if (failure_ == B_OK && named_ != path_ &&
        files_.Rename(named_.c_str(), path_.c_str()) != 0)
        Fail(errno);
    if (failure_ != B_OK) {
        Discard();
        return failure_;
    }
    named_.clear();
    CloseLater(std::exchange(earlier_, -1));
    return B_OK;
}

// An unnamed file in `folder`, when the file system has them and /proc is there to give it
// a name later (its descriptor's link); false with errno set otherwise: EOPNOTSUPP for a
// file system without them or no such link (no /proc mounted), EISDIR from kernels that
// predate them (they take the flag for a plain open of the folder), else the failure.
bool OutputFile::OpenUnnamed(const std::string& folder)
{
    fd_ = files_.Open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode & allowed_);
    if (fd_ < 0)
        return false;
    if (!SelfLinkShown()) {
        const int error = errno == ENOENT ? EOPNOTSUPP : errno;
        files_.Close(fd_);
        fd_ = -1;
        errno = error;
        return false;
    }
    unnamed_ = true;
    return true;
}

// Whether /proc shows the unnamed file's descriptor link (lstat), with errno set if not.
bool OutputFile::SelfLinkShown() const
{
    const bool real = IsReal(files_);
    if (real && g_real_links_shown.load(std::memory_order_relaxed))
        return true;
    struct stat link;
    if (files_.Lstat(SelfLink().c_str(), &link) != 0)
        return false;
    if (real)
        g_real_links_shown.store(true, std::memory_order_relaxed);
    return true;
}

// The unnamed file's link in /proc, which linkat follows to give it a name.
std::string OutputFile::SelfLink() const
{
    return "/proc/self/fd/" + std::to_string(fd_);
}

// An unnamed file takes the target's name at once when nothing is there; otherwise a
// hidden name first, for the rename over the earlier file. A kill between that link and
// the rename leaves the file under the hidden name, so the folder's strays are removed
// before one is taken, as where every file starts under one; a fresh name needs no look.
void OutputFile::LinkUnnamed()
{
    const std::string self = SelfLink();
    const auto link = [this, &self](const char* name) {
        return files_.Link(self.c_str(), name) == 0;
    };
    if (replacing_) {
        RemoveStrays(files_, FolderOf(path_));
        named_ = TakeHiddenName(files_, path_, link);
    } else if (link(path_.c_str()))
        named_ = path_;
    if (named_.empty())
        Fail(errno);
}

void OutputFile::CloseFile()
{
    const int result = files_.Close(fd_);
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
        files_.Unlink(named_.c_str());
    named_.clear();
    unnamed_ = false;
    replacing_ = false;
    comparing_ = false;
    held_ = false;
    unchanged_ = false;
    CloseEarlier();
    written_.clear();
    attributes_.clear();
}

void OutputFile::Fail(int error)
{
    if (failure_ == B_OK)
        failure_ = StatusFromErrno(error);
}
