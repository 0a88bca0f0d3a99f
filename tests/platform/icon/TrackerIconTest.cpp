// Tests of the file manager's icon: which icon each kind of entry gets, and its mapping.
#include "platform/NodeInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/linux/icon/BuiltinIcons.h"
#include "platform/linux/icon/IconThemeName.h"
#include "platform/linux/Palette.h"
#include "platform/linux/icon/SvgDrawing.h"
#include "platform/linux/icon/ThemeIcons.h"
#include "support/FakeFileSystem.h"
#include "support/Files.h"
#include "support/FixtureTheme.h"
#include "support/TrackerIconOf.h"

namespace {

constexpr uint8 kRed = 1 + 36 * 5;
constexpr uint8 kGreen = 1 + 6 * 5;
constexpr uint8 kBlue = 1 + 5;

// The fixture's text icon: red inside a transparent border of four pixels.
MappedIcon RedWithBorder()
{
    MappedIcon icon{};
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 28; ++x)
            icon[32 * y + x] = kRed;
    return icon;
}

// Whether an icon theme of that name is where GTK looks for themes.
bool ThemeInstalled(const std::string& name)
{
    std::vector<std::string> folders = {std::string(g_get_user_data_dir()) + "/icons",
                                        std::string(g_get_home_dir()) + "/.icons"};
    for (const gchar* const* dir = g_get_system_data_dirs(); *dir != nullptr; ++dir)
        folders.push_back(std::string(*dir) + "/icons");
    for (const std::string& folder : folders) {
        if (Exists(folder + "/" + name + "/index.theme"))
            return true;
    }
    return false;
}

MappedIcon Filled(uint8 index)
{
    MappedIcon icon;
    icon.fill(index);
    return icon;
}

class TrackerIconTest : public testing::Test {
protected:
    TrackerIconTest()
    {
        UseFileManager(FileManager::kNautilus);
        std::ofstream(dir_ / "a.txt") << "hello\n";
        std::ofstream(dir_ / "empty");
        mkdir((dir_ / "folder").c_str(), 0755);
        EXPECT_EQ(0, symlink("a.txt", (dir_ / "link").c_str()));
        EXPECT_EQ(0, symlink("missing", (dir_ / "broken").c_str()));
        mkfifo((dir_ / "fifo").c_str(), 0644);
    }
    ~TrackerIconTest() override
    {
        UseIconTheme({}, {});
        UseFileManager(std::nullopt);
    }

    // The icon of an entry of the test folder, read back at a stride of its own.
    MappedIcon IconOf(const std::string& name, status_t* status)
    {
        return TrackerIconOf(dir_ / name, status);
    }

    TempDir dir_;
};

TEST_F(TrackerIconTest, EachKindOfEntryGetsItsIcon)
{
    FixtureTheme theme;
    UseIconTheme({theme.SearchPath()}, FixtureTheme::kName);
    const struct {
        const char* name;
        MappedIcon expected;
    } cases[] = {
        {"a.txt", RedWithBorder()},         // PNG at its size
        {"empty", RedWithBorder()},         // an empty file is plain text
        {"folder", Filled(kBlue)},          // SVG, scaled up
        {"link", RedWithBorder()},          // a link shows its target's icon
        {"broken", Filled(kGreen)},         // none for links: the generic icon, wrong size
        {"fifo", Filled(kGreen)},           // none for FIFOs; opening it would hang here
    };
    for (const auto& c : cases) {
        status_t status;
        EXPECT_EQ(IconOf(c.name, &status), c.expected) << c.name;
        EXPECT_EQ(status, B_OK) << c.name;
    }
}

TEST_F(TrackerIconTest, WithoutAnyThemeTheBuiltInIconsServe)
{
    TempDir nothing;
    UseIconTheme({nothing.Path()}, "None");
    const struct {
        const char* name;
        IconKind kind;
    } cases[] = {
        {"a.txt", IconKind::kDocument}, {"link", IconKind::kDocument},
        {"folder", IconKind::kFolder},  {"fifo", IconKind::kOther},
        {"broken", IconKind::kOther},
    };
    for (const auto& c : cases) {
        status_t status;
        EXPECT_EQ(IconOf(c.name, &status), BuiltinIcon(c.kind)) << c.name;
        EXPECT_EQ(status, B_OK) << c.name;
    }
    EXPECT_NE(BuiltinIcon(IconKind::kDocument), BuiltinIcon(IconKind::kFolder));
    EXPECT_NE(BuiltinIcon(IconKind::kDocument), BuiltinIcon(IconKind::kOther));
}

TEST_F(TrackerIconTest, AnIconTheThemeHasButCannotLoadIsAFailure)
{
    const struct {
        Spoilt how;
        status_t status;
    } cases[] = {
        {Spoilt::kTruncatedPng, B_IO_ERROR},
        {Spoilt::kBrokenSvg, B_IO_ERROR},
        {Spoilt::kUnreadable, B_IS_A_DIRECTORY},
        {Spoilt::kHugePng, StatusFromErrno(EFBIG)},
        {Spoilt::kLongPng, StatusFromErrno(EFBIG)},
        {Spoilt::kLongSvg, StatusFromErrno(EFBIG)},
        {Spoilt::kSvgBomb, StatusFromErrno(ETIMEDOUT)},
    };
    for (const auto& c : cases) {
        FixtureTheme theme;
        theme.SpoilTextIcon(c.how);
        UseIconTheme({theme.SearchPath()}, FixtureTheme::kName);
        status_t status;
        IconOf("a.txt", &status);
        EXPECT_EQ(status, c.status) << int(c.how);
        IconOf("link", &status);
        EXPECT_EQ(status, c.status) << int(c.how);
        // The failure is not kept in place of an icon, nor does it reach other icons.
        IconOf("a.txt", &status);
        EXPECT_EQ(status, c.status) << int(c.how);
        EXPECT_EQ(IconOf("folder", &status), Filled(kBlue)) << int(c.how);
        EXPECT_EQ(status, B_OK) << int(c.how);
        EXPECT_EQ(IconOf("fifo", &status), Filled(kGreen)) << int(c.how);
        EXPECT_EQ(status, B_OK) << int(c.how);
    }
}

// An SVG icon whose drawing ran out of its time is not drawn again for the next entries
// that show it, whatever their emblems (the same bytes would run out again), and is drawn
// again once its bytes change. The helper here only counts its runs and waits.
TEST_F(TrackerIconTest, AnSvgIconDrawnTooLongIsNotDrawnAgain)
{
    FixtureTheme theme;
    theme.SpoilTextIcon(Spoilt::kSvgBomb);
    UseIconTheme({theme.SearchPath()}, FixtureTheme::kName);
    const TempDir helper_dir;
    const std::string helper = helper_dir / "helper", runs = helper_dir / "runs";
    std::ofstream(helper) << "#!/bin/sh\necho run >>'" << runs << "'\nexec sleep 60\n";
    chmod(helper.c_str(), 0755);
    UseSvgHelper(helper);
    status_t status = B_OK;
    for (const char* name : {"a.txt", "link", "a.txt"}) {
        IconOf(name, &status);
        EXPECT_EQ(status, StatusFromErrno(ETIMEDOUT)) << name;
    }
    EXPECT_EQ(Read(runs), "run\n");
    std::string changed = SvgBomb();
    changed.insert(changed.find("<defs>"), "<desc>changed</desc>");
    std::ofstream(theme.SearchPath() + "/Fixture/32x32/mimetypes/text-x-generic.svg") << changed;
    IconOf("a.txt", &status);
    EXPECT_EQ(status, StatusFromErrno(ETIMEDOUT));
    EXPECT_EQ(Read(runs), "run\nrun\n");
    UseSvgHelper({});
}

// What reading the icon's file fails with gives the status: each reason, not only EIO.
TEST_F(TrackerIconTest, AFailedReadOfTheIconFileIsItsStatus)
{
    struct IconUnreadable : RealFileSystem {
        int Open(const char* path, int flags, mode_t mode) override
        {
            if (!g_str_has_suffix(path, "/text-x-generic.png"))
                return RealFileSystem::Open(path, flags, mode);
            errno = error;
            return -1;
        }
        int error = 0;
    } files;
    const struct {
        int error;
        status_t status;
    } cases[] = {
        {EACCES, B_PERMISSION_DENIED}, {ENOENT, B_ENTRY_NOT_FOUND},
        {ENOMEM, B_NO_MEMORY},         {EIO, B_IO_ERROR},
    };
    FixtureTheme theme;
    const FileSystemInUse in_use(files);
    for (const auto& c : cases) {
        UseIconTheme({theme.SearchPath()}, FixtureTheme::kName);
        files.error = c.error;
        status_t status;
        IconOf("a.txt", &status);
        EXPECT_EQ(status, c.status) << c.error;
        EXPECT_EQ(IconOf("folder", &status), Filled(kBlue)) << c.error;
        EXPECT_EQ(status, B_OK) << c.error;
    }
}

// GTK maps a theme's cache and follows its offsets unchecked: a spoilt one would crash it.
TEST_F(TrackerIconTest, ASpoiltThemeCacheFailsEveryLookUpUntilMended)
{
    FixtureTheme theme;
    if (!theme.WriteCache())
        GTEST_SKIP() << "gtk-update-icon-cache is not installed";
    theme.SpoilCache(4, '\xff');  // the hash table's offset, far past the end
    UseIconTheme({theme.SearchPath()}, FixtureTheme::kName);
    status_t status;
    for (const char* name : {"a.txt", "folder", "fifo", "a.txt"}) {
        IconOf(name, &status);
        EXPECT_EQ(status, B_IO_ERROR) << name;
    }
    ASSERT_TRUE(theme.WriteCache());
    EXPECT_EQ(IconOf("a.txt", &status), RedWithBorder());
    EXPECT_EQ(status, B_OK);
    // Spoilt again after it was found good: the next look-up finds it changed.
    theme.SpoilCache(4, '\xff');
    IconOf("folder", &status);
    EXPECT_EQ(status, B_IO_ERROR);
    EXPECT_EQ(IconOf("a.txt", &status), RedWithBorder());  // kept, with no look-up
    EXPECT_EQ(status, B_OK);
}

// GTK leaves out a theme folder or icon folder it cannot stat or list, and gives fallback
// icons: such a failure is the look-up's status instead; a folder not there is none.
TEST_F(TrackerIconTest, AThemeFolderThatCannotBeReachedFailsTheLookUp)
{
    struct FolderFails : RealFileSystem {
        int Stat(const char* path, struct stat* st) override
        {
            return Fails(path, Call::kStat) ? -1 : RealFileSystem::Stat(path, st);
        }
        int Access(const char* path, int mode) override
        {
            return Fails(path, Call::kAccess) ? -1 : RealFileSystem::Access(path, mode);
        }
        bool Fails(const char* path, Call call)
        {
            if (call != failing || !g_str_has_suffix(path, folder))
                return false;
            errno = error;
            return true;
        }
        const char* folder = "";
        Call failing = Call::kStat;
        int error = 0;
    } files;
    const struct {
        const char* folder;
        Call call;
        int error;
        status_t status;
    } cases[] = {
        {"/Fixture/32x32/mimetypes", Call::kStat, EIO, B_IO_ERROR},
        {"/Fixture/32x32/mimetypes", Call::kStat, EACCES, B_PERMISSION_DENIED},
        {"/Fixture/32x32/mimetypes", Call::kStat, ENOMEM, B_NO_MEMORY},
        {"/Fixture/32x32/mimetypes", Call::kStat, ENOENT, B_OK},
        {"/Fixture/32x32/mimetypes", Call::kAccess, EACCES, B_PERMISSION_DENIED},
        {"/Fixture", Call::kStat, EIO, B_IO_ERROR},
        {"/Fixture", Call::kAccess, EACCES, B_PERMISSION_DENIED},
    };
    FixtureTheme theme;
    const FileSystemInUse in_use(files);
    for (const auto& c : cases) {
        const std::string what = std::string(c.folder) + " " + std::to_string(int(c.call)) + " " +
                                 std::to_string(c.error);
        UseIconTheme({theme.SearchPath()}, FixtureTheme::kName);
        files.folder = c.folder;
        files.failing = c.call;
        files.error = c.error;
        status_t status;
        const MappedIcon icon = IconOf("a.txt", &status);
        EXPECT_EQ(status, c.status) << what;
        if (c.status == B_OK) {
            EXPECT_EQ(icon, RedWithBorder()) << what;
        }
        files.error = 0;
        files.folder = "/no such folder";
        EXPECT_EQ(IconOf("a.txt", &status), RedWithBorder()) << what;  // the failure is not kept
        EXPECT_EQ(status, B_OK) << what;
    }
    // Once the theme is read, GTK reads its folders again only when a search folder has
    // changed: then so are they checked again.
    files.folder = "/Fixture/32x32/mimetypes";
    files.failing = Call::kStat;
    files.error = EIO;
    status_t status;
    EXPECT_EQ(IconOf("folder", &status), Filled(kBlue));
    EXPECT_EQ(status, B_OK);
    std::filesystem::last_write_time(theme.SearchPath(), std::filesystem::file_time_type());
    IconOf("fifo", &status);
    EXPECT_EQ(status, B_IO_ERROR);
}

// GTK then searches its default theme, Adwaita, and then hicolor; only hicolor is on this
// search path.
TEST_F(TrackerIconTest, AThemeThatIsNotInstalledFallsBackToHicolor)
{
    FixtureTheme theme;
    UseIconTheme({theme.SearchPath()}, "NoSuchTheme");
    status_t status;
    EXPECT_EQ(IconOf("a.txt", &status), BuiltinIcon(IconKind::kDocument));  // not Fixture's
    EXPECT_EQ(status, B_OK);
    theme.AddHicolorTextIcon();
    UseIconTheme({theme.SearchPath()}, "NoSuchTheme");
    EXPECT_EQ(IconOf("a.txt", &status), Filled(kGreen));
    EXPECT_EQ(status, B_OK);
}

TEST_F(TrackerIconTest, TheDesktopThemeHasAnIconForEveryKind)
{
    std::string name;
    ASSERT_EQ(DesktopIconThemeName(&name), B_OK);
    if (!ThemeInstalled(name))
        GTEST_SKIP() << "the desktop's icon theme " << name << " is not installed";
    const struct {
        const char* name;
        IconKind kind;
    } cases[] = {
        {"a.txt", IconKind::kDocument},
        {"folder", IconKind::kFolder},
        {"fifo", IconKind::kOther},
        {"broken", IconKind::kOther},
    };
    for (const auto& c : cases) {
        status_t status;
        EXPECT_NE(IconOf(c.name, &status), BuiltinIcon(c.kind)) << c.name;
        EXPECT_EQ(status, B_OK) << c.name;
    }
}

TEST_F(TrackerIconTest, RefusesMissingEntriesAndUnfitBitmaps)
{
    status_t status;
    IconOf("missing", &status);
    EXPECT_EQ(status, B_ENTRY_NOT_FOUND);

    entry_ref ref;
    ASSERT_EQ(get_ref_for_path((dir_ / "a.txt").c_str(), &ref), B_OK);
    BBitmap rgba(BRect(0, 0, 31, 31), 0, B_RGBA32);
    BBitmap small(BRect(0, 0, 15, 15), 0, B_CMAP8);
    BBitmap fit(BRect(0, 0, 31, 31), 0, B_CMAP8);
    EXPECT_EQ(BNodeInfo::GetTrackerIcon(&ref, &rgba, B_LARGE_ICON), B_BAD_VALUE);
    EXPECT_EQ(BNodeInfo::GetTrackerIcon(&ref, &small, B_LARGE_ICON), B_BAD_VALUE);
    EXPECT_EQ(BNodeInfo::GetTrackerIcon(&ref, &fit, B_MINI_ICON), B_BAD_VALUE);
    EXPECT_EQ(BNodeInfo::GetTrackerIcon(&ref, &fit, B_LARGE_ICON), B_OK);
    EXPECT_EQ(fit.BytesPerRow(), 32);
}

}  // namespace
