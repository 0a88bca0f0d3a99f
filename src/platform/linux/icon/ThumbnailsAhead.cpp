// ThumbnailsAhead.cpp: the worker threads that make a batch's thumbnails ahead, the window
// of entries they work in, and the checks that a thumbnail made ahead still stands.
#include "platform/linux/icon/ThumbnailsAhead.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <span>
#include <utility>

#include "platform/Path.h"
#include "platform/linux/Launch.h"
#include "platform/linux/QuietThread.h"
#include "platform/linux/icon/EntryQuery.h"
#include "platform/linux/icon/ImageBounds.h"
#include "platform/linux/icon/PaletteIcon.h"
#include "platform/linux/icon/ThemeIcons.h"
#include "platform/linux/icon/ThumbnailCacheWatch.h"

namespace {

// Bounds on the threads and on the thumbnails held: the whole batch never is.
constexpr std::size_t kMaxWorkers = 16;
constexpr std::size_t kMaxAhead = 32;

// The smallest file handed to a worker: the loop's thread makes a smaller one's icon (a
// text file's, a small picture's) sooner than it could wait for a worker's, and workers
// busy with such entries only take cores and the lock from it (on 15 cores, a batch of
// 16 px pictures took 2.6 times as long when every entry went to a worker for its
// thumbnail, and the older mix 1.1 times as long when every entry went to one for its
// query alone). With four cores or more a file of a kilobyte is worth it (the user-like
// mix 9% faster into fresh names on 4 cores and 15); on fewer, where the workers take the
// loop's thread's core, only one of 16 KiB (with 1 KiB, 5-12% slower on 2).
constexpr off_t kWorthAheadOnFewCores = 16 * 1024;
constexpr off_t kWorthAhead = 1024;
constexpr std::size_t kManyCores = 4;
// A vector image is worth it whatever its size: its drawing costs a helper's start (some
// 20 ms, SvgDrawing.h) and, for a hostile one, the helper's whole time, which workers
// then wait out side by side rather than the loop's thread one after another.
bool IsVectorName(const std::string& path)
{
    return path.ends_with(".svg") || path.ends_with(".svgz");
}

// How many entries past the one the loop's thread is on are looked at for those worth it.
constexpr std::size_t kLookAhead = 2 * kMaxAhead;

// The workers' name, as ps and /proc show it.
constexpr char kWorkerName[] = "thumbnails";

// Whether two looks at a file found the same file, unchanged.
bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode &&
           a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Whether a file read ahead is still what was read.
bool StillThere(FileSystem& files, const LookedAt& looked)
{
    if (looked.opened) {
        struct stat now;
        return files.Lstat(looked.path.c_str(), &now) == 0 && SameFile(now, looked.st);
    }
    const int result = files.Access(looked.path.c_str(), looked.mode);
    return result == looked.result && (result == 0 || errno == looked.error);
}

// A worker's file system, the one in use as the pool began: it records every file it
// opens and every access (see LookedAt), refuses every write, and fails reads with
// ECANCELED once the pool stops.
class WatchedFiles : public FileSystem {
public:
    WatchedFiles(FileSystem& files, const std::atomic<bool>& stopped)
        : files_(files), stopped_(stopped)
    {
    }

    int Open(const char* path, int flags, mode_t mode) override
    {
        const int fd = files_.Open(path, flags, mode);
        if (fd >= 0)
            open_[fd] = path;
        return fd;
    }
    int Close(int fd) override
    {
        open_.erase(fd);
        return files_.Close(fd);
    }
    int Fstat(int fd, struct stat* st) override
    {
        const int result = files_.Fstat(fd, st);
        const int error = errno;
        if (const auto found = open_.find(fd); result == 0 && found != open_.end())
            looked_at_.push_back({found->second, true, *st});
        errno = error;
        return result;
    }
    ssize_t Read(int fd, void* data, std::size_t size) override
    {
        if (stopped_.load(std::memory_order_relaxed)) {
            errno = ECANCELED;
            return -1;
        }
        return files_.Read(fd, data, size);
    }
    int Access(const char* path, int mode) override
    {
        const int result = files_.Access(path, mode);
        const int error = errno;
        looked_at_.push_back({path, false, {}, mode, result, result == 0 ? 0 : error});
        errno = error;
        return result;
    }
    int Stat(const char* path, struct stat* st) override { return files_.Stat(path, st); }
    int Lstat(const char* path, struct stat* st) override { return files_.Lstat(path, st); }
    char* RealPath(const char* path) override { return files_.RealPath(path); }
    ssize_t ReadFolder(int fd, void* data, std::size_t size) override
    {
        return files_.ReadFolder(fd, data, size);
    }
    ssize_t Write(int, const void*, std::size_t) override { return Refused(); }
    int Fchown(int, uid_t, gid_t) override { return Refused(); }
    int Fchmod(int, mode_t) override { return Refused(); }
    int Fsetxattr(int, const char*, const void*, std::size_t, int) override { return Refused(); }
    int Link(const char*, const char*) override { return Refused(); }
    int Rename(const char*, const char*) override { return Refused(); }
    int Unlink(const char*) override { return Refused(); }

    // What was looked at since the last call.
    std::vector<LookedAt> Taken() { return std::exchange(looked_at_, {}); }

private:
    static int Refused()
    {
        errno = EROFS;
        return -1;
    }

    FileSystem& files_;
    const std::atomic<bool>& stopped_;
    std::map<int, std::string> open_;
    std::vector<LookedAt> looked_at_;
};

// A folder as given and as realpath resolved it, kept for the entries after it.
struct ResolvedFolder {
    std::string given;
    std::string real;
};

// The path BPath gives for the entry get_ref_for_path makes of `given`: its folder resolved
// (realpath, from the current folder; `last` when it names the same folder as the entry
// before), then the leaf as given; empty for a path naming a folder itself or one whose
// folder cannot be resolved, which is not made ahead. A folder changed since only makes
// its entries' thumbnails miss, since each is taken only where its lstat still matches.
std::string EntryPath(const std::string& given, ResolvedFolder* last)
{
    const std::size_t slash = given.rfind('/');
    const std::string leaf = slash == std::string::npos ? given : given.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..")
        return {};
    const std::string folder = slash == std::string::npos ? "." :
                               slash == 0                 ? "/" :
                                                            given.substr(0, slash);
    if (folder != last->given || last->real.empty()) {
        const GChars real(realpath(folder.c_str(), nullptr));
        if (!real)
            return {};
        *last = {folder, real.get()};
    }
    return (last->real == "/" ? "" : last->real) + "/" + leaf;
}

// The launch message's entry at `index` (from 0), as given, into `text`: false past the
// last. A launch's arguments are read where the process got them, a posted message's from
// its own strings or refs, so that none is copied whole.
bool GivenAt(const BMessage& launch, std::size_t index, std::string* text)
{
    if (launch.what == B_ARGV_RECEIVED) {
        if (IsLaunchMessage(launch)) {
            const std::span<char*> arguments = LaunchArguments();
            if (index + 1 >= arguments.size())
                return false;
            *text = arguments[index + 1];
            return true;
        }
        const char* given = nullptr;
        if (launch.FindString("argv", int32(index + 1), &given) != B_OK)
            return false;
        *text = given;
        return true;
    }
    entry_ref ref;
    if (launch.what != B_REFS_RECEIVED || launch.FindRef("refs", int32(index), &ref) != B_OK)
        return false;
    const BPath path(&ref);
    *text = path.InitCheck() == B_OK ? path.Path() : "";
    return true;
}

// The cores this process may run on.
std::size_t Cores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::size_t(CPU_COUNT(&set));
}

// How many worker threads to start for a batch of `several` entries (or of one) on `cores`
// cores: one a core, the loop's thread mostly waiting on its writes and on the workers (on
// two cores, two workers make photos' thumbnails twice as fast as one); none on one core.
// QUESSEL_THUMBNAIL_THREADS, where it is a number, says how many instead.
std::size_t WorkersFor(bool several, std::size_t cores)
{
    if (!several)
        return 0;
    std::size_t workers = cores < 2 ? 0 : cores;
    if (const char* asked = std::getenv("QUESSEL_THUMBNAIL_THREADS");
        asked != nullptr && *asked != '\0' && std::strspn(asked, "0123456789") == std::strlen(asked))
        workers = std::size_t(std::min(std::strtoul(asked, nullptr, 10), 1000UL));
    return std::min(workers, kMaxWorkers);
}

// This process's finite memory limits, each with what /proc/self/status says of it in use
// (its VmSize or VmData line); one without that reading counts as used up.
std::vector<MemoryLimit> ProcessLimits()
{
    std::vector<MemoryLimit> limits;
    for (const auto& [resource, line] : {std::pair{RLIMIT_AS, "VmSize:"}, std::pair{RLIMIT_DATA, "VmData:"}}) {
        rlimit limit;
        if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
            continue;
        std::uint64_t used = limit.rlim_cur;
        std::ifstream status("/proc/self/status");
        for (std::string text; std::getline(status, text);) {
            if (text.starts_with(line))
                used = std::strtoull(text.c_str() + std::strlen(line), nullptr, 10) * 1024;
        }
        limits.push_back({limit.rlim_cur, used});
    }
    return limits;
}

// How many of `workers` this process's limit on open descriptors leaves room for, with
// those open now counted in /proc/self/fd (without it, as many as the lowest free one).
std::size_t WorkersWithinOpenFiles(std::size_t workers)
{
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur == RLIM_INFINITY)
        return workers;
    std::uint64_t in_use = 0;
    if (DIR* open = opendir("/proc/self/fd")) {
        while (readdir(open) != nullptr)
            ++in_use;  // ".", ".." and the listing's own stand for a little to spare
        closedir(open);
    } else if (const int lowest = fcntl(0, F_DUPFD_CLOEXEC, 0); lowest >= 0) {
        in_use = std::uint64_t(lowest);
        close(lowest);
    } else {
        return 0;
    }
    return WorkersWithinDescriptors(workers, limit.rlim_cur, in_use);
}

// The stack a thread started without attributes gets.
std::uint64_t DefaultStack()
{
    pthread_attr_t attributes;
    std::size_t stack = 8 << 20;
    if (pthread_getattr_default_np(&attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
    }
    return stack;
}

// One entry's place in the window: free, being made by a worker, or made.
struct Slot {
    enum class State { kFree, kMaking, kMade };
    State state = State::kFree;
    std::size_t index = 0;
    std::string path;  // as BPath gives it (EntryPath)
    std::unique_ptr<ThumbnailMadeAhead> made;
};

}  // namespace

struct ThumbnailsAhead::Pool {
    Pool(const BMessage& message, std::size_t ahead, std::size_t cores,
         const FileManagerProfile& users, FileSystem& in_use)
        : launch(message),
          window(ahead),
          worth_ahead(cores >= kManyCores ? kWorthAhead : kWorthAheadOnFewCores),
          profile(users),
          shown_as{ThumbnailPreference(), CheckFileManagerViewBackground() == B_OK
                                              ? std::optional(FileManagerViewBackground())
                                              : std::nullopt},
          files(in_use)
    {
    }

    // A worker: takes the next entry in the window, makes its thumbnail, and so on until
    // the pool ends.
    void Work();
    // The entry's thumbnail for the loop's thread (TakeThumbnailMadeAhead).
    std::unique_ptr<ThumbnailMadeAhead> Take(const std::string& path);
    // The slot of the window a worker took for the entry at `path`; null if none has.
    Slot* Begun(const std::string& path);

    Slot& SlotOf(std::size_t index) { return slots[index % window]; }
    // Frees the window's entries before `index`, whose thumbnails are no longer wanted;
    // those a worker is making are freed by that worker.
    void DropBefore(std::size_t index);
    // For the loop's thread, the only one that reads the launch message: looks at the
    // entries up to kLookAhead past the one it is on and gives the workers those worth
    // making ahead, as long as the window has room.
    void Fill();

    const BMessage& launch;
    const std::size_t window;
    const off_t worth_ahead;  // the smallest file handed to a worker
    const FileManagerProfile& profile;
    // The preference, and the view's colour once read (else nothing is mapped ahead).
    const ShownAs shown_as;
    FileSystem& files;  // the one in use as the pool began, which the workers read through
    std::vector<Slot> slots = std::vector<Slot>(window);
    // The path of the i-th entry worth making ahead at given[i % window], for those before
    // `filled`; the whole list stays where the launch holds it.
    std::vector<std::string> given = std::vector<std::string>(window);
    std::size_t filled = 0;
    std::size_t looked = 0;  // entries of the launch looked at
    std::size_t asked = 0;   // entries the loop's thread has asked for
    bool all_given = false;
    // The loop's thread's watch, and its count of changes as the loop's thread last read it.
    ThumbnailCacheWatch watch{g_get_user_cache_dir()};
    std::uint64_t cache_changes = 0;
    ResolvedFolder last_folder;
    std::mutex lock;
    std::condition_variable room;   // workers wait on it for a free place in the window
    std::condition_variable ready;  // the loop's thread waits on it for a thumbnail made
    std::size_t taken = 0;  // entries before it are behind the loop's thread
    std::size_t next = 0;   // the next entry a worker takes
    std::atomic<bool> stopped = false;
    std::vector<pthread_t> workers;
};

namespace {

ThumbnailsAhead::Pool* g_pool = nullptr;

void* RunWorker(void* pool)
{
    static_cast<ThumbnailsAhead::Pool*>(pool)->Work();
    return nullptr;
}

}  // namespace

void ThumbnailsAhead::Pool::Work()
{
    RemoteAnswer remote;
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        room.wait(held, [this] {
            return stopped || (next < filled && next < taken + window &&
                               SlotOf(next).state == Slot::State::kFree);
        });
        if (stopped)
            return;
        const std::size_t index = next++;
        Slot& slot = SlotOf(index);
        slot = Slot{Slot::State::kMaking, index, given[index % window], nullptr};
        const std::string path = slot.path;
        const std::uint64_t changes = cache_changes;  // before the query
        held.unlock();
        std::unique_ptr<ThumbnailMadeAhead> made =
            MakeThumbnailAhead(files, path, profile, shown_as, remote, stopped);
        if (made)
            made->cache_changes = changes;
        held.lock();
        if (index < taken) {
            slot = Slot{};
            room.notify_one();
        } else {
            slot.made = std::move(made);
            slot.state = Slot::State::kMade;
            ready.notify_one();
        }
    }
}

void ThumbnailsAhead::Pool::Fill()
{
    std::string text;
    struct stat st;
    while (!all_given && filled < taken + window && looked < asked + kLookAhead) {
        if (!GivenAt(launch, looked, &text)) {
            all_given = true;
            break;
        }
        ++looked;
        if (stat(text.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            (st.st_size < worth_ahead && !IsVectorName(text)))
            continue;
        if (std::string path = EntryPath(text, &last_folder); !path.empty()) {
            given[filled++ % window] = std::move(path);
            room.notify_one();
        }
    }
}

void ThumbnailsAhead::Pool::DropBefore(std::size_t index)
{
    // No worker is woken here: one that waits has taken every entry given (Fill, which
    // follows, wakes one for each it gives), or waits for a place a worker still making a
    // dropped entry frees, and wakes the next.
    for (; taken < index; ++taken) {
        if (Slot& slot = SlotOf(taken); slot.index == taken && slot.state == Slot::State::kMade)
            slot = Slot{};
    }
}

std::unique_ptr<ThumbnailMadeAhead> ThumbnailsAhead::Pool::Take(const std::string& path)
{
    std::unique_lock<std::mutex> held(lock);
    ++asked;
    std::unique_ptr<ThumbnailMadeAhead> made;
    Slot* const begun = Begun(path);
    if (begun != nullptr) {
        ready.wait(held, [begun] { return begun->state == Slot::State::kMade; });
        made = std::move(begun->made);
        DropBefore(begun->index + 1);
    } else if (next < filled && next < taken + window && given[next % window] == path) {
        // Not begun: the loop's thread makes it, and no worker need.
        ++next;
        DropBefore(next);
    }
    Fill();
    // GIO's thumbnail attributes in the answer stand only while nothing changed in the cache
    // since its query began: the count a worker takes before a query is the last one read
    // here, and a change before that only makes the answer go unused.
    if (made) {
        cache_changes = watch.Changes();
        if (!watch.Watching() || made->cache_changes != cache_changes)
            made->entry_info.reset();
    }
    return made;
}

Slot* ThumbnailsAhead::Pool::Begun(const std::string& path)
{
    for (std::size_t index = taken; index < next; ++index) {
        Slot& slot = SlotOf(index);
        if (slot.index == index && slot.state != Slot::State::kFree && slot.path == path)
            return &slot;
    }
    return nullptr;
}

ThumbnailsAhead::ThumbnailsAhead(const BMessage& launch)
{
    if (g_pool != nullptr || (launch.what != B_ARGV_RECEIVED && launch.what != B_REFS_RECEIVED))
        return;
    std::string second;
    const std::size_t cores = Cores();
    const std::size_t workers = WorkersWithinOpenFiles(WorkersWithinLimits(
        WorkersFor(GivenAt(launch, 1, &second), cores), ProcessLimits(), DefaultStack()));
    if (workers == 0 || ThumbnailPreference() == "never")
        return;
    // What the workers only read, made here once.
    ReadyImageFormats();
    pool_ = std::make_unique<Pool>(launch, std::clamp(2 * cores, workers + 1, kMaxAhead), cores,
                                   UsersProfile(), Files());
    pool_->Fill();
    for (std::size_t i = 0; i < workers; ++i) {
        pthread_t thread;
        if (!StartQuietThread(&thread, RunWorker, pool_.get(), kWorkerName))
            break;
        pool_->workers.push_back(thread);
    }
    g_pool = pool_.get();
}

ThumbnailsAhead::~ThumbnailsAhead()
{
    if (!pool_)
        return;
    g_pool = nullptr;
    {
        const std::lock_guard<std::mutex> held(pool_->lock);
        pool_->stopped = true;
    }
    pool_->room.notify_all();
    for (const pthread_t thread : pool_->workers)
        pthread_join(thread, nullptr);
}

std::unique_ptr<ThumbnailMadeAhead> MakeThumbnailAhead(FileSystem& in_use,
                                                       const std::string& path,
                                                       const FileManagerProfile& profile,
                                                       const ShownAs& shown_as,
                                                       RemoteAnswer& remote,
                                                       const std::atomic<bool>& stopped)
{
    WatchedFiles files(in_use, stopped);
    auto made = std::make_unique<ThumbnailMadeAhead>();
    made->profile = &profile;
    if (files.Lstat(path.c_str(), &made->entry) != 0 || S_ISLNK(made->entry.st_mode) ||
        stopped.load(std::memory_order_relaxed))
        return nullptr;
    made->one_query = OneQuery(made->entry, shown_as.preference);
    const GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    if (EntryInfo(file.get(), profile, made->one_query, &made->entry_info) != B_OK)
        return nullptr;
    Shown shown;
    GObjectPtr<GFileInfo> info;
    if (ShownEntry(files, path.c_str(), made->entry, profile, &shown) != B_OK ||
        ThumbnailSource(shown, {profile, shown_as.preference, remote}, &info,
                        made->one_query ? made->entry_info.get() : nullptr) != B_OK ||
        !info)
        return made;
    GObjectPtr<GdkPixbuf> thumbnail;
    if (MadeThumbnail(files, shown, profile, info.get(), &thumbnail) != B_OK)
        return made;
    if (thumbnail && shown_as.background && NothingDrawnOver(profile, shown.emblems)) {
        MappedIcon icon;
        if (MapOntoPalette(thumbnail.get(), *shown_as.background, &icon) == B_OK)
            made->mapped = icon;
    }
    made->thumbnail = std::move(thumbnail);
    made->shown_path = std::move(shown.path);
    made->shown_st = shown.st;
    made->info = std::move(info);
    made->looked_at = files.Taken();
    return made;
}

std::uint64_t WorkerMemory(std::uint64_t stack)
{
    constexpr std::uint64_t kArena = std::uint64_t(128) << 20;
    return std::uint64_t(kMaxImageBytes) + 4 * std::uint64_t(kMaxImagePixels) + kArena + stack;
}

std::size_t WorkersWithinLimits(std::size_t workers, const std::vector<MemoryLimit>& limits,
                                std::uint64_t stack)
{
    const std::uint64_t each = WorkerMemory(stack);
    for (const MemoryLimit& limit : limits) {
        const std::uint64_t free = limit.limit > limit.used ? limit.limit - limit.used : 0;
        const std::uint64_t room = free > each ? (free - each) / each : 0;  // the loop's first
        workers = std::size_t(std::min<std::uint64_t>(workers, room));
    }
    return workers;
}

std::unique_ptr<ThumbnailMadeAhead> TakeThumbnailMadeAhead(const std::string& path)
{
    return g_pool != nullptr ? g_pool->Take(path) : nullptr;
}

bool StillHolds(const ThumbnailMadeAhead& ahead, FileSystem& files,
                const FileManagerProfile& profile, const struct stat& entry, const Shown& shown,
                GFileInfo* info)
{
    if (ahead.profile != &profile || !SameFile(ahead.entry, entry) ||
        ahead.shown_path != shown.path || !SameFile(ahead.shown_st, shown.st) ||
        !SameThumbnailAttributes(ahead.info.get(), info))
        return false;
    return std::all_of(ahead.looked_at.begin(), ahead.looked_at.end(),
                       [&files](const LookedAt& looked) { return StillThere(files, looked); });
}

GObjectPtr<GFileInfo> EntryInfoMadeAhead(ThumbnailMadeAhead* ahead,
                                         const FileManagerProfile& profile,
                                         const struct stat& entry, bool one_query)
{
    if (ahead == nullptr || !ahead->entry_info || ahead->profile != &profile ||
        ahead->one_query != one_query || !SameFile(ahead->entry, entry))
        return {};
    return std::move(ahead->entry_info);
}

std::size_t WorkersWithinDescriptors(std::size_t workers, std::uint64_t limit,
                                     std::uint64_t in_use)
{
    const std::uint64_t free = limit > in_use + kLoopDescriptors ? limit - in_use - kLoopDescriptors : 0;
    return std::size_t(std::min<std::uint64_t>(workers, free / kWorkerDescriptors));
}
