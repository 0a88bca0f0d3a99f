// Tests of failed reads of what decides an icon: each call of the read side failing in turn
// fails the conversion with its status and leaves the earlier point file as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>

#include "App.h"
#include "platform/Message.h"
#include "platform/linux/icon/FileManagers.h"
#include "platform/linux/icon/ThemeIcons.h"
#include "platform/linux/icon/ThumbnailsAhead.h"
#include "support/CapturedStdout.h"
#include "support/FakeFileSystem.h"
#include "support/Files.h"
#include "support/FixtureTheme.h"
#include "support/Pictures.h"
#include "support/QuesselAppAccess.h"
#include "support/TempDir.h"

namespace {

status_t Convert(entry_ref ref)
{
    CapturedStdout out;
    return QuesselAppAccess::MakeTrelvix(ref);
}

class ReadFaultTest : public testing::Test {
protected:
    ReadFaultTest()
    {
        std::ofstream(dir_ / "report.txt") << "a report\n";
        SavePicture(Halves(32, 32, 0xff0000ff, 0x0000ffff).get(), dir_ / "halves.png", "png");
        theme_cached_ = theme_.WriteCache();
    }

    TempDir dir_;
    FixtureTheme theme_;
    bool theme_cached_ = false;
};

// A text file takes the theme's icon (its caches, index files and icon file read); an
// image its thumbnail, made from the image. The theme starts afresh for each conversion,
// so nothing read before is kept.
TEST_F(ReadFaultTest, EveryFailingReadLeavesTheEarlierPointFile)
{
    if (!theme_cached_)
        GTEST_SKIP() << "gtk-update-icon-cache is not installed";
    // Each is made by both: the theme's files and the thumbnail cache (the entry's name in
    // each of its folders) are stat'ed by path.
    const struct {
        const char* what;
        Call call;
    } calls[] = {
        {"lstat", Call::kLstat}, {"stat", Call::kStat}, {"open", Call::kOpen},
        {"fstat", Call::kFstat}, {"read", Call::kRead},
    };
    const int errors[] = {EIO, EACCES, ENOMEM};
    const std::string earlier = "; an earlier point file\n";
    for (const std::string entry : {"report.txt", "halves.png"}) {
        entry_ref ref;
        ASSERT_EQ(get_ref_for_path((dir_ / entry).c_str(), &ref), B_OK);
        const std::string point_file = dir_ / (entry + ".trelvix");
        for (const auto& c : calls) {
            FaultyFileSystem files;
            const FileSystemInUse in_use(files);
            std::filesystem::remove(point_file);
            PlantTypedFile(point_file, earlier, 0644);
            const std::vector<std::string> before = Listing(dir_.Path());
            {
                // A good run first, counting the calls the case can make fail.
                const FixtureThemeInUse theme(theme_);
                files.fault = {c.call, 0, 0};
                ASSERT_EQ(Convert(ref), B_OK) << entry << ": " << c.what;
            }
            const int count = files.fault.seen;
            EXPECT_GT(count, 0) << entry << ": " << c.what;
            for (int n = 1; n <= count; ++n) {
                for (const int error : errors) {
                    PlantTypedFile(point_file, earlier, 0644);
                    const FixtureThemeInUse theme(theme_);
                    files.fault = {c.call, n, error};
                    const std::string what = entry + ": " + c.what + " #" +
                                             std::to_string(n) + " fails with " + std::strerror(error);
                    EXPECT_EQ(Convert(ref), StatusFromErrno(error)) << what;
                    EXPECT_EQ(Read(point_file), earlier) << what;
                    EXPECT_EQ(TypeOf(point_file), "text/plain") << what;
                    EXPECT_EQ(Listing(dir_.Path()), before) << what;
                }
            }
        }
    }
}

// A batch of photos whose thumbnails worker threads make ahead, reading through the same
// failing file system: a failed call of a worker's only leaves the entry to the loop's
// thread, which makes it again; one of the loop's thread fails that conversion. Either way
// each entry gets the point file of a run without a fault, or keeps the earlier one.
TEST_F(ReadFaultTest, ThumbnailsMadeAheadUnderFailingReadsConvertOrLeaveTheEarlierPointFile)
{
    const std::vector<std::string> entries = {"photo-0.png", "photo-1.png", "photo-2.png"};
    BMessage launch(B_ARGV_RECEIVED);
    launch.AddString("argv", "quessel");
    std::vector<entry_ref> refs;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ASSERT_TRUE(SavePicture(Photo(300, 200, std::uint32_t(i)).get(), dir_ / entries[i], "png"));
        launch.AddString("argv", (dir_ / entries[i]).c_str());
        ASSERT_EQ(get_ref_for_path((dir_ / entries[i]).c_str(), &refs.emplace_back()), B_OK);
    }
    setenv("QUESSEL_THUMBNAIL_THREADS", "2", 1);
    const std::string earlier = "; an earlier point file\n";
    const auto plant = [&] {
        for (const std::string& entry : entries)
            PlantTypedFile(dir_ / (entry + ".trelvix"), earlier, 0644);
    };
    for (const Call call : {Call::kLstat, Call::kOpen, Call::kFstat, Call::kRead}) {
        FaultyFileSystem files;
        const FileSystemInUse in_use(files);
        const FixtureThemeInUse theme(theme_);
        plant();
        std::vector<std::string> good;
        {
            files.fault = {call, 0, 0};
            const ThumbnailsAhead ahead(launch);
            for (entry_ref& ref : refs)
                ASSERT_EQ(Convert(ref), B_OK);
        }
        for (const std::string& entry : entries)
            good.push_back(Read(dir_ / (entry + ".trelvix")));
        const int count = files.fault.seen;
        EXPECT_GT(files.fault.seen_elsewhere, 0) << int(call);  // the workers read through it
        for (int n = 1; n <= count; ++n) {
            plant();
            files.fault = {call, n, EIO};
            const ThumbnailsAhead ahead(launch);
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const status_t converted = Convert(refs[i]);
                const std::string what = entries[i] + ": call " + std::to_string(int(call)) +
                                         " #" + std::to_string(n) + " fails";
                const std::string left = Read(dir_ / (entries[i] + ".trelvix"));
                if (converted == B_OK) {
                    EXPECT_EQ(left, good[i]) << what;
                } else {
                    EXPECT_EQ(converted, StatusFromErrno(EIO)) << what;
                    EXPECT_EQ(left, earlier) << what;
                }
            }
        }
    }
    unsetenv("QUESSEL_THUMBNAIL_THREADS");
}

// The real file system, but for calls of one kind on the file at one path (by that path,
// or on a descriptor opened with it): the n-th such call fails with `error`, or, where
// `persistent`, every one from the n-th on, as a disk that fails there for good.
class PathFaults : public RealFileSystem {
public:
    struct Fault {
        std::string path;
        Call call = Call::kOpen;
        int fail_at = 0;  // counting from 1; 0 for none
        int error = 0;
        bool persistent = false;
        int seen = 0;  // calls of `call` on `path` so far
    };
    Fault fault;  // read and set while no other thread makes calls

    int Open(const char* path, int flags, mode_t mode) override
    {
        if (Fails(Call::kOpen, path == fault.path))
            return -1;
        const int fd = RealFileSystem::Open(path, flags, mode);
        if (fd >= 0 && path == fault.path) {
            const std::lock_guard<std::mutex> held(lock_);
            opened_.insert(fd);
        }
        return fd;
    }
    int Close(int fd) override
    {
        {
            const std::lock_guard<std::mutex> held(lock_);
            opened_.erase(fd);
        }
        return RealFileSystem::Close(fd);
    }
    int Fstat(int fd, struct stat* st) override
    {
        return Fails(Call::kFstat, Opened(fd)) ? -1 : RealFileSystem::Fstat(fd, st);
    }
    ssize_t Read(int fd, void* data, std::size_t size) override
    {
        return Fails(Call::kRead, Opened(fd)) ? -1 : RealFileSystem::Read(fd, data, size);
    }
    int Stat(const char* path, struct stat* st) override
    {
        return Fails(Call::kStat, path == fault.path) ? -1 : RealFileSystem::Stat(path, st);
    }
    int Lstat(const char* path, struct stat* st) override
    {
        return Fails(Call::kLstat, path == fault.path) ? -1 : RealFileSystem::Lstat(path, st);
    }

private:
    bool Opened(int fd)
    {
        const std::lock_guard<std::mutex> held(lock_);
        return opened_.contains(fd);
    }
    bool Fails(Call call, bool on_path)
    {
        const std::lock_guard<std::mutex> held(lock_);
        if (call != fault.call || !on_path)
            return false;
        ++fault.seen;
        if (fault.fail_at == 0 || fault.seen < fault.fail_at ||
            (fault.seen > fault.fail_at && !fault.persistent))
            return false;
        errno = fault.error;
        return true;
    }

    std::mutex lock_;
    std::set<int> opened_;
};

// An environment variable unset for one scope, its value put back after.
class UnsetVariable {
public:
    explicit UnsetVariable(const char* name) : name_(name)
    {
        if (const char* value = std::getenv(name))
            earlier_ = value;
        unsetenv(name);
    }
    ~UnsetVariable()
    {
        if (earlier_)
            setenv(name_, earlier_->c_str(), 1);
    }
    UnsetVariable(const UnsetVariable&) = delete;
    UnsetVariable& operator=(const UnsetVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> earlier_;
};

// The file manager's own settings name the fixture theme, which lies where GTK looks by
// default ($XDG_DATA_HOME/icons), so the theme is chosen by reading them.
class SettingsReadFaultTest : public ReadFaultTest {
protected:
    SettingsReadFaultTest()
    {
        const std::string config = std::getenv("XDG_CONFIG_HOME");
        std::filesystem::create_directories(config + "/gtk-3.0");
        std::ofstream(config + "/gtk-3.0/settings.ini") << "[Settings]\ngtk-icon-theme-name=Fixture\n";
        std::ofstream(config + "/kdeglobals") << "[Icons]\nTheme=Fixture\n";
        std::ofstream(std::string(std::getenv("HOME")) + "/.gtkrc-2.0")
            << "gtk-icon-theme-name = \"Fixture\"\n";
        std::filesystem::create_directories(icons_);
        for (const char* theme : {"Fixture", "hicolor"})
            std::filesystem::create_directory_symlink(theme_.SearchPath() + "/" + theme,
                                                      icons_ + "/" + theme);
        std::ofstream(dir_ / "app.desktop")
            << "[Desktop Entry]\nType=Application\nName=App\nExec=true\nIcon=folder\n";
        std::filesystem::create_directory(dir_ / "box");
        std::ofstream(dir_ / "box/.directory") << "[Desktop Entry]\nIcon=text-x-generic\n";
    }
    ~SettingsReadFaultTest() override
    {
        std::filesystem::remove_all(icons_);
        UseFileManager(std::nullopt);
        UseIconTheme({}, {});
    }

    // Converts `ref` with the theme made afresh, so that its name is read again.
    static status_t ConvertAfresh(entry_ref ref)
    {
        UseIconTheme({}, {});
        return Convert(ref);
    }

    const std::string icons_ = std::string(std::getenv("XDG_DATA_HOME")) + "/icons";
    const UnsetVariable display_{"DISPLAY"};
    const UnsetVariable wayland_{"WAYLAND_DISPLAY"};
};

// The settings that name the theme, a desktop file's Icon= and a folder's .directory: each
// failing stat, open, fstat or read of one (but for its not being there, or being one the
// user may not read, which the file manager does without too) fails the conversion with
// its status and leaves the earlier point file, where a file manager would quietly take it
// for not there and draw another icon; so does a read that fails for good.
TEST_F(SettingsReadFaultTest, AFailingReadOfTheSettingsOrADesktopEntryFailsTheConversion)
{
    if (!theme_cached_)
        GTEST_SKIP() << "gtk-update-icon-cache is not installed";
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    const struct {
        const char* what;
        FileManager manager;
        std::string file;   // the file whose reads fail
        std::string entry;  // what is converted
    } cases[] = {
        {"GTK's settings.ini (Nautilus)", FileManager::kNautilus,
         config + "/gtk-3.0/settings.ini", "report.txt"},
        {"GTK 2's gtkrc (PCManFM)", FileManager::kPcmanfm,
         std::string(std::getenv("HOME")) + "/.gtkrc-2.0", "report.txt"},
        {"kdeglobals (Dolphin)", FileManager::kDolphin, config + "/kdeglobals", "report.txt"},
        {"a desktop file (PCManFM)", FileManager::kPcmanfm, dir_ / "app.desktop", "app.desktop"},
        {"a folder's .directory (Dolphin)", FileManager::kDolphin, dir_ / "box/.directory", "box"},
    };
    const std::string earlier = "; an earlier point file\n";
    for (const auto& c : cases) {
        UseFileManager(c.manager);
        entry_ref ref;
        ASSERT_EQ(get_ref_for_path((dir_ / c.entry).c_str(), &ref), B_OK);
        const std::string point_file = dir_ / (c.entry + ".trelvix");
        PathFaults files;
        const FileSystemInUse in_use(files);
        // The file decides the icon: naming nothing, it would give another point file.
        const std::string kept = Read(c.file);
        std::ofstream(c.file) << "[Desktop Entry]\n";
        ASSERT_EQ(ConvertAfresh(ref), B_OK) << c.what;
        const std::string without = Read(point_file);
        std::ofstream(c.file) << kept;
        PlantTypedFile(point_file, earlier, 0644);
        const std::vector<std::string> before = Listing(dir_.Path());
        int calls = 0;
        for (const Call call : {Call::kStat, Call::kLstat, Call::kOpen, Call::kFstat, Call::kRead}) {
            files.fault = {c.file, call};
            ASSERT_EQ(ConvertAfresh(ref), B_OK) << c.what;
            EXPECT_TRUE(Read(point_file) != without) << c.what << ": the file names no icon";
            const int count = files.fault.seen;
            calls += count;
            for (int n = 1; n <= count; ++n) {
                // (A file the user may not read counts for nothing: below.)
                for (const int error : {EIO, ENOMEM}) {
                    PlantTypedFile(point_file, earlier, 0644);
                    files.fault = {c.file, call, n, error};
                    const std::string what = std::string(c.what) + ": call " +
                                             std::to_string(int(call)) + " #" +
                                             std::to_string(n) + " fails with " + std::strerror(error);
                    EXPECT_EQ(ConvertAfresh(ref), StatusFromErrno(error)) << what;
                    EXPECT_TRUE(Read(point_file) == earlier) << what << ": another point file";
                    EXPECT_EQ(Listing(dir_.Path()), before) << what;
                }
            }
        }
        EXPECT_GE(calls, 3) << c.what << ": opened, fstat'ed and read";
        PlantTypedFile(point_file, earlier, 0644);
        files.fault = {c.file, Call::kOpen, 1, EIO, true};
        EXPECT_EQ(ConvertAfresh(ref), StatusFromErrno(EIO)) << c.what << ": failing for good";
        EXPECT_TRUE(Read(point_file) == earlier) << c.what << ": failing for good";
        // One the user may not read counts for nothing, as for the file manager.
        files.fault = {c.file, Call::kOpen, 1, EACCES, true};
        EXPECT_EQ(ConvertAfresh(ref), B_OK) << c.what << ": unreadable";
        EXPECT_TRUE(Read(point_file) == without) << c.what << ": unreadable, as naming nothing";
        std::filesystem::remove(point_file);
        EXPECT_TRUE(kept == Read(c.file)) << c.what;
    }
}

}  // namespace

// The program's own scratch desktop: no user's or machine's settings, thumbnails or themes;
// only the machine's MIME database, which content types and image loading need.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const TempDir home;
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                             "XDG_CACHE_HOME"}) {
        std::filesystem::create_directory(home / name);
        setenv(name, (home / name).c_str(), 1);
    }
    std::filesystem::create_directory_symlink("/usr/share/mime", home / "XDG_DATA_DIRS/mime");
    setenv("HOME", home.Path().c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    return RUN_ALL_TESTS();
}
