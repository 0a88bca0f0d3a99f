// Tests of failed reads of what decides an icon: each call of the read side failing in turn
// fails the conversion with its status and leaves the earlier point file as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "App.h"
#include "platform/Message.h"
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
