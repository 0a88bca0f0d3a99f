// Entry.cpp: path resolution to entry references.
#include "platform/Entry.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <sys/stat.h>

#include "platform/linux/FileSystem.h"

namespace {

// A directory as last resolved: its path as given, resolved, and its status.
struct ResolvedDirectory {
    std::string path;
    std::string resolved;
    struct stat st;
};

// Whether `path` and the resolved path still both lead to the directory `last` found:
// a link along either that now leads elsewhere, or a folder moved, fails it.
bool StillResolves(const std::string& path, const ResolvedDirectory& last, struct stat* st)
{
    struct stat now;
    const auto same = [&last](const struct stat& s) {
        return S_ISDIR(s.st_mode) && s.st_dev == last.st.st_dev && s.st_ino == last.st.st_ino;
    };
    return path == last.path && Files().Stat(path.c_str(), &now) == 0 && same(now) &&
           Files().Stat(last.resolved.c_str(), st) == 0 && same(*st);
}

// The directory at `path`, resolved to an absolute path without links. The entries of a
// batch come folder by folder, so the last one resolved is kept: it saves resolving every
// level of the path again for each entry.
status_t ResolveDirectory(const std::string& path, std::string* resolved, struct stat* st)
{
    thread_local ResolvedDirectory last;
    if (StillResolves(path, last, st)) {
        *resolved = last.resolved;
        return B_OK;
    }
    std::unique_ptr<char, decltype(&std::free)> real(Files().RealPath(path.c_str()), std::free);
    if (!real)
        return StatusFromErrno(errno);
    if (Files().Stat(real.get(), st) != 0)
        return StatusFromErrno(errno);
    if (!S_ISDIR(st->st_mode))
        return B_NOT_A_DIRECTORY;
    *resolved = real.get();
    last = {path, *resolved, *st};
    return B_OK;
}

status_t FillRef(const std::string& directory, std::string name, entry_ref* ref)
{
    std::string resolved;
    struct stat st;
    // The reference is written only after the directory resolves, so a failure leaves the caller's
    // ref untouched.
    if (const status_t status = ResolveDirectory(directory, &resolved, &st); status != B_OK)
        return status;
    ref->device = st.st_dev;
    ref->directory = st.st_ino;
    ref->directory_path = std::move(resolved);
    ref->name = std::move(name);
    return B_OK;
}

// A path naming a directory itself: the reference is that directory in its parent,
// except "/", which stands in for itself as "." in "/".
status_t RefForDirectory(const std::string& path, entry_ref* ref)
{
    std::string resolved;
    struct stat st;
    if (const status_t status = ResolveDirectory(path, &resolved, &st); status != B_OK)
        return status;
    // The split below would give "/" an empty name.
    if (resolved == "/")
        return FillRef("/", ".", ref);
    // "/usr/lib" splits at 4 into "/usr" and "lib"; "/usr" splits at 0, where the substring would
    // be empty, so the parent is spelled "/".
    const std::size_t slash = resolved.rfind('/');
    return FillRef(slash == 0 ? "/" : resolved.substr(0, slash), resolved.substr(slash + 1), ref);
}

}  // namespace

// Only the directory part has to exist: the leaf is not looked up, so a missing entry still gives
// B_OK and a symbolic link is kept as itself.
status_t get_ref_for_path(const char* path, entry_ref* ref)
{
    if (path == nullptr || ref == nullptr || *path == '\0')
        return B_BAD_VALUE;
    const std::string text(path);
    const std::size_t slash = text.rfind('/');
    const std::string leaf = slash == std::string::npos ? text : text.substr(slash + 1);
    // "a/b/" has an empty leaf, and "." and ".." are not names to store, so the whole path is
    // resolved, links included, and must be a directory.
    if (leaf.empty() || leaf == "." || leaf == "..")
        return RefForDirectory(text, ref);
    // Checked here because no system call sees the leaf.
    if (leaf.size() > NAME_MAX)
        return B_NAME_TOO_LONG;
    const std::string directory = slash == std::string::npos ? "." :
                                  slash == 0                 ? "/" :
                                                               text.substr(0, slash);
    return FillRef(directory, leaf, ref);
}
