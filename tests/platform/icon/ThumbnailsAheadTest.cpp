// Tests of thumbnails made ahead: a thumbnail made ahead stands only while every file it was
// made from is as it was, and the worker threads run only for a batch, with every signal
// blocked, and are gone with it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/Entry.h"
#include "platform/Message.h"
#include "platform/linux/Launch.h"
#include "platform/linux/icon/EntryQuery.h"
#include "platform/linux/icon/ThumbnailCacheWatch.h"
#include "platform/linux/icon/ThumbnailsAhead.h"
#include "support/FakeFileSystem.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/TempDir.h"
#include "support/ThumbnailCache.h"

namespace {

// Thumbnails always shown, mapped over a white view.
const ShownAs kAlwaysOverWhite = {"always", OpaqueColour{}};

class ThumbnailsAheadTest : public testing::Test {
public:
    std::string At(const std::string& name) const { return dir_ / name; }

    void Save(const std::string& name, int width, int height, std::uint32_t seed)
    {
        ASSERT_TRUE(SavePicture(Photo(width, height, seed).get(), At(name), "png")) << name;
    }

    // Whether `made` still stands for the entry at `path` as it is now, for `profile`.
    static bool Stands(const ThumbnailMadeAhead& made, const std::string& path,
                       const FileManagerProfile& profile)
    {
        struct stat entry;
        Shown shown;
        GObjectPtr<GFileInfo> info;
        RemoteAnswer remote;
        if (lstat(path.c_str(), &entry) != 0 ||
            ShownEntry(Files(), path.c_str(), entry, profile, &shown) != B_OK ||
            ThumbnailSource(shown, {profile, "always", remote}, &info) != B_OK || !info)
            return false;
        return StillHolds(made, Files(), profile, entry, shown, info.get());
    }

protected:
    TempDir dir_;
};

TEST_F(ThumbnailsAheadTest, AThumbnailMadeAheadStandsOnlyWhileItsFilesAreAsTheyWere)
{
    const std::atomic<bool> running = false;
    const struct {
        const char* what;
        FileManager manager;
        std::function<void(ThumbnailsAheadTest&)> before;
        std::function<void(ThumbnailsAheadTest&)> change;
        bool stands;
    } cases[] = {
        {"nothing changed", FileManager::kNautilus, {}, {}, true},
        {"nothing changed, a cached thumbnail read", FileManager::kNautilus,
         [](ThumbnailsAheadTest& t) {
             CacheThumbnail(kNormalThumbnails, t.At("a.png"), Photo(128, 96, 2).get());
         },
         {}, true},
        {"the image rewritten", FileManager::kNautilus, {},
         [](ThumbnailsAheadTest& t) { t.Save("a.png", 200, 150, 1); }, false},
        {"another image renamed over it", FileManager::kNautilus, {},
         [](ThumbnailsAheadTest& t) {
             t.Save("b.png", 200, 150, 3);
             std::filesystem::rename(t.At("b.png"), t.At("a.png"));
         },
         false},
        {"a thumbnail cached since", FileManager::kNautilus, {},
         [](ThumbnailsAheadTest& t) {
             CacheThumbnail(kNormalThumbnails, t.At("a.png"), Photo(128, 96, 2).get());
         },
         false},
        {"the cached thumbnail read replaced", FileManager::kNautilus,
         [](ThumbnailsAheadTest& t) {
             CacheThumbnail(kNormalThumbnails, t.At("a.png"), Photo(128, 96, 2).get());
         },
         [](ThumbnailsAheadTest& t) {
             CacheThumbnail(kNormalThumbnails, t.At("a.png"), Photo(128, 96, 4).get());
         },
         false},
        {"nothing changed, for Dolphin", FileManager::kDolphin, {}, {}, true},
        {"a normal thumbnail cached since, for Dolphin", FileManager::kDolphin, {},
         [](ThumbnailsAheadTest& t) {
             CacheThumbnail(kNormalThumbnails, t.At("a.png"), Photo(128, 96, 2).get());
         },
         false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(g_get_user_cache_dir());
        Save("a.png", 200, 150, 1);
        if (c.before)
            c.before(*this);
        const FileManagerProfile& profile = ProfileOf(c.manager);
        RemoteAnswer remote;
        const std::unique_ptr<ThumbnailMadeAhead> made =
            MakeThumbnailAhead(Files(), At("a.png"), profile, kAlwaysOverWhite, remote, running);
        ASSERT_TRUE(made) << c.what;
        ASSERT_TRUE(made->thumbnail) << c.what;
        if (c.change)
            c.change(*this);
        EXPECT_EQ(Stands(*made, At("a.png"), profile), c.stands) << c.what;
    }
}

// A small SVG, drawn by the helper as a thumbnail.
void SaveSvg(const std::string& path, int seed)
{
    std::ofstream(path) << "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
                           "<rect width='" << 10 + seed << "' height='30' fill='#08f'/></svg>\n";
}

// A picture's thumbnail and an SVG's (drawn by its helper on the worker) are made ahead
// as on the loop's thread.
TEST_F(ThumbnailsAheadTest, AThumbnailMadeAheadIsTheOneMadeOnTheLoopsThread)
{
    Save("a.png", 300, 200, 5);
    SaveSvg(At("a.svg"), 0);
    const FileManagerProfile& profile = ProfileOf(FileManager::kNautilus);
    for (const char* name : {"a.png", "a.svg"}) {
        const std::atomic<bool> running = false;
        RemoteAnswer remote;
        const std::unique_ptr<ThumbnailMadeAhead> made =
            MakeThumbnailAhead(Files(), At(name), profile, kAlwaysOverWhite, remote, running);
        ASSERT_TRUE(made && made->thumbnail) << name;
        struct stat entry;
        ASSERT_EQ(lstat(At(name).c_str(), &entry), 0);
        Shown shown;
        ASSERT_EQ(ShownEntry(Files(), At(name).c_str(), entry, profile, &shown), B_OK);
        GObjectPtr<GFileInfo> info;
        ASSERT_EQ(ThumbnailSource(shown, {profile, "always", remote}, &info), B_OK);
        GObjectPtr<GdkPixbuf> here;
        ASSERT_EQ(MadeThumbnail(Files(), shown, profile, info.get(), &here), B_OK);
        ASSERT_TRUE(here) << name;
        GdkPixbuf* ahead = made->thumbnail.get();
        ASSERT_EQ(gdk_pixbuf_get_width(ahead), gdk_pixbuf_get_width(here.get())) << name;
        ASSERT_EQ(gdk_pixbuf_get_height(ahead), gdk_pixbuf_get_height(here.get())) << name;
        ASSERT_EQ(gdk_pixbuf_get_byte_length(ahead), gdk_pixbuf_get_byte_length(here.get()));
        EXPECT_EQ(0, std::memcmp(gdk_pixbuf_read_pixels(ahead), gdk_pixbuf_read_pixels(here.get()),
                                 gdk_pixbuf_get_byte_length(ahead))) << name;
    }
}

TEST_F(ThumbnailsAheadTest, AStoppedWorkerMakesNothing)
{
    Save("a.png", 300, 200, 6);
    const std::atomic<bool> stopped = true;
    RemoteAnswer remote;
    EXPECT_FALSE(MakeThumbnailAhead(Files(), At("a.png"), ProfileOf(FileManager::kNautilus), kAlwaysOverWhite,
                                    remote, stopped));
}

// The worker threads of this process (named "thumbnails"), each with whether every quit
// signal and the grace timer's signal is blocked in it.
std::vector<bool> Workers()
{
    std::vector<bool> workers;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (Read(task.path() / "comm") != "thumbnails\n")
            continue;
        std::ifstream status(task.path() / "status");
        unsigned long long blocked = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigBlk:", 0) == 0)
                blocked = std::stoull(line.substr(7), nullptr, 16);
        }
        bool all = true;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGALRM})
            all = all && (blocked >> (signal - 1) & 1) != 0;
        workers.push_back(all);
    }
    return workers;
}

// A launch naming `count` pictures of the test folder.
BMessage LaunchOf(uint32 what, int count, const std::string& folder)
{
    BMessage launch(what);
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "/p" + std::to_string(i) + ".png";
        entry_ref ref;
        if (what == B_ARGV_RECEIVED) {
            if (i == 0)
                launch.AddString("argv", "quessel");
            launch.AddString("argv", path.c_str());
        } else if (get_ref_for_path(path.c_str(), &ref) == B_OK) {
            launch.AddRef("refs", &ref);
        }
    }
    return launch;
}

// The launch's own arguments, `count` pictures of the test folder after the program's
// path, and the message that stands for them.
BMessage OwnLaunchOf(int count, const std::string& folder)
{
    std::vector<std::string> arguments = {"quessel"};
    for (int i = 0; i < count; ++i)
        arguments.push_back(folder + "/p" + std::to_string(i) + ".png");
    SetLaunchArguments(arguments);
    return LaunchMessage();
}

// Every entry of a launch longer than the window gets its thumbnail made ahead, in order,
// whichever form the launch takes.
TEST_F(ThumbnailsAheadTest, EveryEntryOfALongLaunchIsMadeAhead)
{
    constexpr int kEntries = 40;  // past the window, which holds at most 32
    for (int i = 0; i < kEntries; ++i)
        Save("p" + std::to_string(i) + ".png", 200 + i, 150, std::uint32_t(i));
    const struct {
        const char* what;
        BMessage launch;
    } cases[] = {
        {"the launch's own arguments", OwnLaunchOf(kEntries, dir_.Path())},
        {"a posted message's arguments", LaunchOf(B_ARGV_RECEIVED, kEntries, dir_.Path())},
        {"refs", LaunchOf(B_REFS_RECEIVED, kEntries, dir_.Path())},
    };
    setenv("QUESSEL_THUMBNAIL_THREADS", "2", 1);
    for (const auto& c : cases) {
        const ThumbnailsAhead ahead(c.launch);
        int made = 0;
        for (int i = 0; i < kEntries; ++i) {
            // Time for the workers to begin the entry; one not begun is left to the caller.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::unique_ptr<ThumbnailMadeAhead> taken =
                TakeThumbnailMadeAhead(At("p" + std::to_string(i) + ".png"));
            made += taken && taken->thumbnail ? 1 : 0;
        }
        EXPECT_EQ(made, kEntries) << c.what;
    }
    unsetenv("QUESSEL_THUMBNAIL_THREADS");
    SetLaunchArguments({});
}

// The real file system, but a worker's first read of the picture named `held` waits until
// the test lets it go: the worker is then in the middle of making its thumbnail.
class HeldRead : public RealFileSystem {
public:
    explicit HeldRead(std::string held) : held_(std::move(held)) {}

    int Open(const char* path, int flags, mode_t mode) override
    {
        const int fd = RealFileSystem::Open(path, flags, mode);
        const std::lock_guard<std::mutex> lock(lock_);
        if (fd >= 0 && path == held_ && std::this_thread::get_id() != test_thread_)
            held_fd_ = fd;
        return fd;
    }
    ssize_t Read(int fd, void* data, std::size_t size) override
    {
        {
            std::unique_lock<std::mutex> lock(lock_);
            if (fd == held_fd_ && !reached_) {
                reached_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return released_; });
            }
        }
        return RealFileSystem::Read(fd, data, size);
    }
    // Whether a worker came to the read within a while.
    bool Reached()
    {
        std::unique_lock<std::mutex> lock(lock_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return reached_; });
    }
    void Release()
    {
        const std::lock_guard<std::mutex> lock(lock_);
        released_ = true;
        changed_.notify_all();
    }

private:
    const std::string held_;
    const std::thread::id test_thread_ = std::this_thread::get_id();
    std::mutex lock_;
    std::condition_variable changed_;
    int held_fd_ = -1;
    bool reached_ = false;
    bool released_ = false;
};

// The loop's thread asking for an entry a worker is still making waits for that worker's
// thumbnail instead of taking none.
TEST_F(ThumbnailsAheadTest, AThumbnailTakenWhileItsWorkerMakesItIsWaitedFor)
{
    for (int i = 0; i < 2; ++i)
        Save("p" + std::to_string(i) + ".png", 300, 200, std::uint32_t(i));
    HeldRead files(At("p0.png"));
    UseFileSystem(&files);
    setenv("QUESSEL_THUMBNAIL_THREADS", "1", 1);
    {
        const ThumbnailsAhead ahead(LaunchOf(B_ARGV_RECEIVED, 2, dir_.Path()));
        const bool reached = files.Reached();
        // Let the worker go once the loop's thread is waiting (or has given up) for it.
        std::thread release([&files] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            files.Release();
        });
        const std::unique_ptr<ThumbnailMadeAhead> taken = TakeThumbnailMadeAhead(At("p0.png"));
        release.join();
        EXPECT_TRUE(reached);
        EXPECT_TRUE(taken && taken->thumbnail);
    }
    UseFileSystem(nullptr);
    unsetenv("QUESSEL_THUMBNAIL_THREADS");
}

// SVGs are made ahead however small: each costs its helper's start, and a hostile one
// the helper's whole time, which workers wait out side by side.
TEST_F(ThumbnailsAheadTest, SvgsOfAnySizeAreMadeAhead)
{
    constexpr int kEntries = 3;
    std::vector<std::string> arguments = {"quessel"};
    for (int i = 0; i < kEntries; ++i) {
        arguments.push_back(At("s" + std::to_string(i) + ".svg"));
        SaveSvg(arguments.back(), i);
        ASSERT_LT(std::filesystem::file_size(arguments.back()), 1024u);
    }
    SetLaunchArguments(arguments);
    setenv("QUESSEL_THUMBNAIL_THREADS", "2", 1);
    {
        const ThumbnailsAhead ahead(LaunchMessage());
        for (int i = 0; i < kEntries; ++i) {
            // Time for the workers to begin the entry; one not begun is left to the caller.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::unique_ptr<ThumbnailMadeAhead> taken = TakeThumbnailMadeAhead(arguments[i + 1]);
            EXPECT_TRUE(taken && taken->thumbnail) << arguments[i + 1];
        }
    }
    unsetenv("QUESSEL_THUMBNAIL_THREADS");
    SetLaunchArguments({});
}

// Memory limits hold the workers to those each limit leaves room for, the loop's thread
// counted as one: a worker's share is the largest image's bytes (50,000,000) and pixels
// (400,000,000), an arena (128 MiB) and its stack.
TEST(WorkersWithinLimits, EachLimitLeavesRoomForWhatAWorkerMayTake)
{
    constexpr std::uint64_t kStack = 8 << 20;
    constexpr std::uint64_t kEach = 450'000'000 + (136ULL << 20);
    EXPECT_EQ(WorkerMemory(kStack), kEach);
    const struct {
        const char* what;
        std::vector<MemoryLimit> limits;
        std::size_t workers;
    } cases[] = {
        {"no limit", {}, 15},
        {"ulimit -v 150000", {{150000 * 1024, 40 << 20}}, 0},
        {"room for the loop's thread alone", {{(40 << 20) + kEach, 40 << 20}}, 0},
        {"room for three more", {{(40 << 20) + 4 * kEach + 1, 40 << 20}}, 3},
        {"the tighter limit", {{100 * kEach, kEach}, {(40 << 20) + 3 * kEach, 40 << 20}}, 2},
        {"more than all", {{1000 * kEach, 0}}, 15},
        {"used up", {{100 << 20, 100 << 20}}, 0},
        {"over", {{100 << 20, 200 << 20}}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkersWithinLimits(15, c.limits, kStack), c.workers) << c.what;
}

// A limit on open descriptors holds the workers to those it leaves room for: 8 each, with
// 16 kept for the loop's thread besides those open.
TEST(WorkersWithinDescriptors, TheOpenFilesLimitLeavesRoomForWhatAWorkerMayHold)
{
    const struct {
        const char* what;
        std::uint64_t limit, in_use;
        std::size_t workers;
    } cases[] = {
        {"ulimit -n 16", 16, 4, 0},
        {"room for the loop's thread alone", 30, 14, 0},
        {"room for one", 38, 14, 1},
        {"room for three", 61, 14, 3},
        {"the default 1024", 1024, 10, 15},
        {"over", 16, 40, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkersWithinDescriptors(15, c.limit, c.in_use), c.workers) << c.what;
}

TEST_F(ThumbnailsAheadTest, WorkersRunOnlyForABatchWithSignalsBlockedAndEndWithIt)
{
    for (int i = 0; i < 4; ++i)
        Save("p" + std::to_string(i) + ".png", 300, 200, std::uint32_t(i));
    NoUnnamedFiles fake;
    const struct {
        const char* what;
        BMessage launch;
        const char* threads;  // QUESSEL_THUMBNAIL_THREADS, or none
        FileSystem* files;
        std::size_t workers;
    } cases[] = {
        {"arguments, two threads asked for", LaunchOf(B_ARGV_RECEIVED, 4, dir_.Path()), "2",
         nullptr, 2},
        {"refs, three threads asked for", LaunchOf(B_REFS_RECEIVED, 4, dir_.Path()), "3",
         nullptr, 3},
        {"the launch's own arguments", OwnLaunchOf(4, dir_.Path()), "2", nullptr, 2},
        {"a batch of one", LaunchOf(B_ARGV_RECEIVED, 1, dir_.Path()), "2", nullptr, 0},
        {"not a launch", BMessage(B_QUIT_REQUESTED), "2", nullptr, 0},
        {"none asked for", LaunchOf(B_REFS_RECEIVED, 4, dir_.Path()), "0", nullptr, 0},
        {"a file system of the test's", LaunchOf(B_REFS_RECEIVED, 4, dir_.Path()), "2", &fake,
         2},
    };
    for (const auto& c : cases) {
        setenv("QUESSEL_THUMBNAIL_THREADS", c.threads, 1);
        UseFileSystem(c.files);
        {
            const ThumbnailsAhead ahead(c.launch);
            EXPECT_EQ(Workers(), std::vector<bool>(c.workers, true)) << c.what;
        }
        UseFileSystem(nullptr);
        EXPECT_TRUE(Workers().empty()) << c.what;
    }
    unsetenv("QUESSEL_THUMBNAIL_THREADS");
    SetLaunchArguments({});
}

// The watch sees every step that may change what GIO finds in the cache, folders made
// after it began included, and nothing else.
TEST_F(ThumbnailsAheadTest, TheCacheWatchSeesEveryChangeToTheThumbnails)
{
    const std::string cache = At("cache");
    const std::string normal = cache + "/thumbnails/normal";
    const struct {
        const char* what;
        std::function<void()> step;
        bool seen;
    } steps[] = {
        {"nothing", [] {}, false},
        {"the cache folder made", [&] { std::filesystem::create_directory(cache); }, true},
        {"its thumbnails folder made", [&] { std::filesystem::create_directory(cache + "/thumbnails"); },
         true},
        {"the normal folder made", [&] { std::filesystem::create_directory(normal); }, true},
        {"a thumbnail written", [&] { std::ofstream(normal + "/a.png") << "png"; }, true},
        {"nothing again", [] {}, false},
        {"a thumbnail renamed over", [&] {
             std::ofstream(At("b.png")) << "other";
             std::filesystem::rename(At("b.png"), normal + "/a.png");
         },
         true},
        {"its times changed", [&] {
             std::filesystem::last_write_time(normal + "/a.png",
                                              std::filesystem::file_time_type::clock::now());
         },
         true},
        {"a file elsewhere", [&] { std::ofstream(At("other/file")) << "x"; }, false},
        {"a failure recorded", [&] {
             std::filesystem::create_directories(cache + "/thumbnails/fail/gnome-thumbnail-factory");
             std::ofstream(cache + "/thumbnails/fail/gnome-thumbnail-factory/a.png") << "failed";
         },
         true},
        {"the thumbnail removed", [&] { std::filesystem::remove(normal + "/a.png"); }, true},
    };
    std::filesystem::create_directory(At("other"));
    ThumbnailCacheWatch watch(cache);  // made while the cache folder is missing
    ASSERT_TRUE(watch.Watching());
    std::uint64_t before = watch.Changes();
    for (const auto& step : steps) {
        step.step();
        const std::uint64_t after = watch.Changes();
        EXPECT_EQ(after != before, step.seen) << step.what;
        before = after;
    }
    EXPECT_TRUE(watch.Watching());
}

// GIO's answer made ahead for an entry is used only while the entry and the thumbnail cache
// are as they were when it was asked.
TEST_F(ThumbnailsAheadTest, AnAnswerMadeAheadStandsOnlyWhileNothingItTellsChanged)
{
    const FileManagerProfile& profile = UsersProfile();
    const std::string preference = ThumbnailPreference();
    const struct {
        const char* what;
        std::function<void(ThumbnailsAheadTest&)> change;
        bool stands;
    } cases[] = {
        {"nothing changed", {}, true},
        {"a thumbnail cached since",
         [](ThumbnailsAheadTest& t) {
             CacheThumbnail(kNormalThumbnails, t.At("p0.png"), Photo(128, 96, 2).get());
         },
         false},
        {"the entry rewritten", [](ThumbnailsAheadTest& t) { t.Save("p0.png", 200, 150, 9); },
         false},
    };
    setenv("QUESSEL_THUMBNAIL_THREADS", "1", 1);
    for (const auto& c : cases) {
        std::filesystem::remove_all(g_get_user_cache_dir());
        std::filesystem::create_directories(std::string(g_get_user_cache_dir()) + "/thumbnails");
        for (int i = 0; i < 2; ++i)
            Save("p" + std::to_string(i) + ".png", 200, 150, std::uint32_t(i));
        const ThumbnailsAhead ahead(LaunchOf(B_ARGV_RECEIVED, 2, dir_.Path()));
        // Time for the worker to make both.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (c.change)
            c.change(*this);
        std::unique_ptr<ThumbnailMadeAhead> made = TakeThumbnailMadeAhead(At("p0.png"));
        ASSERT_TRUE(made) << c.what;
        struct stat entry;
        ASSERT_EQ(lstat(At("p0.png").c_str(), &entry), 0);
        EXPECT_EQ(bool(EntryInfoMadeAhead(made.get(), profile, entry,
                                          OneQuery(entry, preference))),
                  c.stands)
            << c.what;
    }
    unsetenv("QUESSEL_THUMBNAIL_THREADS");
}

}  // namespace
