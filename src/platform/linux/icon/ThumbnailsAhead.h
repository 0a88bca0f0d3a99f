// ThumbnailsAhead.h: a batch's thumbnails made ahead on worker threads, while the loop's
// thread converts its entries one after another in their order.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Message.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/Palette.h"
#include "platform/linux/icon/FileManagers.h"
#include "platform/linux/icon/MappedIcon.h"
#include "platform/linux/icon/ShownThumbnail.h"

// A file read in making a thumbnail: what its open and fstat found, or what access(2) with
// `mode` gave (`result`, and `error` when it failed).
struct LookedAt {
    std::string path;
    bool opened = true;
    struct stat st {};
    int mode = 0;
    int result = 0;
    int error = 0;
};

// What was made ahead for an entry: GIO's answer for it, and its thumbnail, ready to map
// (null where the file manager draws none); and what they were made from: the file manager,
// the entry's lstat, the thumbnail cache's count of changes before the query
// (ThumbnailCacheWatch), the shown file and its lstat, GIO's thumbnail attributes of it and
// every file read.
struct ThumbnailMadeAhead {
    const FileManagerProfile* profile = nullptr;
    struct stat entry {};
    bool one_query = false;             // entry_info holds the thumbnail's attributes too
    GObjectPtr<GFileInfo> entry_info;   // EntryInfo's answer; null where it no longer stands
    std::uint64_t cache_changes = 0;
    // The members below were made where `info` is: the thumbnail's source, else null.
    std::string shown_path;
    struct stat shown_st {};
    GObjectPtr<GFileInfo> info;
    std::vector<LookedAt> looked_at;
    GObjectPtr<GdkPixbuf> thumbnail;
    // The thumbnail mapped onto the palette, where the file manager draws nothing over it
    // (no emblem, no frame): what the loop's thread would map.
    std::optional<MappedIcon> mapped;
};

// How a worker's thumbnails are shown: as `preference` says (ThumbnailPreference), mapped
// over the view's `background` (none: not mapped, left to the loop's thread).
struct ShownAs {
    std::string preference;
    std::optional<OpaqueColour> background;
};

// What a worker makes for the entry at `path` (absolute) for `profile`'s file manager, with
// thumbnails shown as `shown_as` says and `remote` the thread's last
// remote answer: GIO's answer for the entry (EntryInfo, asked as OneQuery says) and the
// thumbnail MadeThumbnail makes and what it was made from, every file read through
// `files`, never written, and reads failing once `stopped` is set. Null for a link and
// where the lstat or the query failed; without the thumbnail where a step of it failed
// and where the file manager draws none for the entry: the loop's thread meets each of
// those itself. A vector image is drawn by its helper (SvgDrawing.h) as on the loop's
// thread, the worker waiting for it.
std::unique_ptr<ThumbnailMadeAhead> MakeThumbnailAhead(FileSystem& files,
                                                       const std::string& path,
                                                       const FileManagerProfile& profile,
                                                       const ShownAs& shown_as,
                                                       RemoteAnswer& remote,
                                                       const std::atomic<bool>& stopped);

// Whether `ahead` is what MadeThumbnail would make now for the entry whose lstat is
// `entry`, shown as `shown`, with GIO's thumbnail attributes `info`, for `profile`: all the
// same, and every file read still there with the same device, inode, mode, size, mtime and
// ctime (looked at again through `files`), every access giving the same answer.
bool StillHolds(const ThumbnailMadeAhead& ahead, FileSystem& files,
                const FileManagerProfile& profile, const struct stat& entry, const Shown& shown,
                GFileInfo* info);

// A finite limit on this process's memory (the address space, RLIMIT_AS, or its data,
// RLIMIT_DATA) and how much of it is in use, in bytes.
struct MemoryLimit {
    std::uint64_t limit = 0;
    std::uint64_t used = 0;
};

// The most a thumbnail made ahead may take of either limit beyond a thread's stack of
// `stack` bytes: the largest image a worker reads and decodes (its bytes and its pixels,
// four bytes each, ImageBounds.h) and the malloc arena glibc makes for a thread (128 MiB
// reserved while it is made).
std::uint64_t WorkerMemory(std::uint64_t stack);

// How many of `workers` the `limits` leave room for, each worker taking WorkerMemory of
// every limit besides what is in use and what the loop's thread itself may take (as much
// as a worker): so that a batch that completes without workers completes with them.
std::size_t WorkersWithinLimits(std::size_t workers, const std::vector<MemoryLimit>& limits,
                                std::uint64_t stack);

// How many of `workers` a limit of `limit` open descriptors leaves room for, `in_use` of
// them open: each worker may hold kWorkerDescriptors at once, and the loop's thread keeps
// kLoopDescriptors for its own, so that a batch that completes without workers completes
// with them.
inline constexpr std::uint64_t kWorkerDescriptors = 8;
inline constexpr std::uint64_t kLoopDescriptors = 16;
std::size_t WorkersWithinDescriptors(std::size_t workers, std::uint64_t limit,
                                     std::uint64_t in_use);

// While it lives, the entries a launch message names (B_ARGV_RECEIVED's arguments after the
// first, B_REFS_RECEIVED's refs) that are regular files large enough to be worth a worker's
// time, or named as SVGs, are made ahead (MakeThumbnailAhead) in their order, each on one of a few worker
// threads, at most twice as many cores ahead of the entry the loop's thread takes last
// (TakeThumbnailMadeAhead), while the thumbnail cache is watched (ThumbnailCacheWatch).
// Nothing starts for any other message, for a batch of one, on a single core, with
// QUESSEL_THUMBNAIL_THREADS=0, under memory limits that leave no room for a worker
// (WorkersWithinLimits, with this process's limits and threads' default stack; none
// under a finite limit where what is in use cannot be read), or while thumbnails are
// never shown. The workers read through the file system in use as it began (Files(); a
// test's must outlive it and take calls from several threads at once), only read and
// take no signal; each runs at most one SVG drawing helper at a time, so no more helpers
// draw at once than the workers and the loop's thread, about one a core. One lives on the
// loop's thread, at most one at a time; its end stops the workers (one in a read gives up
// at its next block, one waiting for a helper within the helper's time) and joins them.
class ThumbnailsAhead {
public:
    explicit ThumbnailsAhead(const BMessage& launch);
    ~ThumbnailsAhead();
    ThumbnailsAhead(const ThumbnailsAhead&) = delete;
    ThumbnailsAhead& operator=(const ThumbnailsAhead&) = delete;

    struct Pool;

private:
    std::unique_ptr<Pool> pool_;
};

// For the loop's thread: what was made ahead for the entry at `path` (absolute, as BPath
// gives it), waited for while a worker makes it; null where nothing is being made (the
// entry is not among those ahead, or a worker failed on it). Its entry_info is dropped
// where the thumbnail cache may have changed since the query, or is not watched. The
// entries before it are dropped, and one not yet begun is left to the caller.
std::unique_ptr<ThumbnailMadeAhead> TakeThumbnailMadeAhead(const std::string& path);

// GIO's answer made ahead for the entry whose lstat is now `entry` (TakeThumbnailMadeAhead),
// where it stands for `profile` and a query asked as `one_query` says: the same file
// manager, the same lstat (device, inode, mode, size, mtime and ctime, so the same file with
// the same bytes), the same form of query. Null otherwise, and without `ahead`.
GObjectPtr<GFileInfo> EntryInfoMadeAhead(ThumbnailMadeAhead* ahead,
                                         const FileManagerProfile& profile,
                                         const struct stat& entry, bool one_query);
