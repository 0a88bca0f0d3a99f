// ThumbnailsAhead.h: a batch's thumbnails made ahead on worker threads, while the loop's
// thread converts its entries one after another in their order.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/Message.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/FileManagers.h"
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

// A thumbnail made ahead, ready to map (null where the file manager draws none), and what
// it was made from: the file manager, the entry's lstat, the shown file and its lstat,
// GIO's thumbnail attributes of it and every file read.
struct ThumbnailMadeAhead {
    const FileManagerProfile* profile = nullptr;
    struct stat entry {};
    std::string shown_path;
    struct stat shown_st {};
    GObjectPtr<GFileInfo> info;
    std::vector<LookedAt> looked_at;
    GObjectPtr<GdkPixbuf> thumbnail;
};

// What a worker makes for the entry at `path` (absolute) for `profile`'s file manager, with
// thumbnails shown as `preference` says (ThumbnailPreference) and `remote` the thread's
// last remote answer: the thumbnail MadeThumbnail makes and what it was made from, every
// file read through the real file system, never written, and reads failing once `stopped`
// is set. Null where a step failed, where the file manager draws no thumbnail for the
// entry, and for a vector image, all of which the loop's thread meets itself.
std::unique_ptr<ThumbnailMadeAhead> MakeThumbnailAhead(const std::string& path,
                                                       const FileManagerProfile& profile,
                                                       const std::string& preference,
                                                       RemoteAnswer& remote,
                                                       const std::atomic<bool>& stopped);

// Whether `ahead` is what MadeThumbnail would make now for the entry whose lstat is
// `entry`, shown as `shown`, with GIO's thumbnail attributes `info`, for `profile`: all the
// same, and every file read still there with the same device, inode, mode, size, mtime and
// ctime (looked at again through `files`), every access giving the same answer.
bool StillHolds(const ThumbnailMadeAhead& ahead, FileSystem& files,
                const FileManagerProfile& profile, const struct stat& entry, const Shown& shown,
                GFileInfo* info);

// While it lives, the thumbnails of the entries a launch message names (B_ARGV_RECEIVED's
// arguments after the first, B_REFS_RECEIVED's refs) that are regular files large enough
// to be worth a worker's time are made ahead in their order, each on one of a few worker
// threads, at most twice as many cores ahead of the entry the loop's thread takes last
// (TakeThumbnailMadeAhead). Nothing starts for any other message, for a
// batch of one, on a single core, with QUESSEL_THUMBNAIL_THREADS=0, while thumbnails are
// never shown, or while a test has put a file system of its own in. The workers only read,
// never make a vector image's thumbnail (its helper runs on the loop's thread) and take
// no signal. One lives on the loop's thread, at most one at a time; its end stops the
// workers (one in a read gives up at its next block) and joins them.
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

// For the loop's thread: the thumbnail made ahead for the entry at `path` (absolute, as
// BPath gives it), waited for while a worker makes it; null where none is being made (the
// entry is not among those ahead, or a worker failed on it). The entries before it are
// dropped, and one not yet begun is left to the caller.
std::unique_ptr<ThumbnailMadeAhead> TakeThumbnailMadeAhead(const std::string& path);
