// Tests of the icons as KDE's file manager draws them: links' emblems, broken links,
// folders' and desktop files' own icons, thumbnails in their shadow, cached thumbnails.
// Part of the thumbnail tests' program, whose main gives it a thumbnail cache of its own.
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Bitmap.h"
#include "platform/NodeInfo.h"
#include "platform/linux/Palette.h"
#include "platform/linux/icon/FileManagers.h"
#include "platform/linux/icon/MappedIcon.h"
#include "platform/linux/icon/ThemeIcons.h"
#include "support/FakeFileSystem.h"
#include "support/TempDir.h"
#include "support/ThumbnailCache.h"
#include "support/TrackerIconOf.h"
#include "support/Watchdog.h"

namespace {

constexpr guint32 kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kYellow = 0xffff00;
constexpr guint32 kMagenta = 0xff00ff, kCyan = 0x00ffff, kGrey = 0x999999, kWhite = 0xffffff;

uint8 Index(guint32 rgb)
{
    return PaletteIndex(rgb >> 16 & 0xff, rgb >> 8 & 0xff, rgb & 0xff, 0xff);
}

// A picture of one opaque colour.
GObjectPtr<GdkPixbuf> Solid(int width, int height, guint32 rgb)
{
    GObjectPtr<GdkPixbuf> picture(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height));
    gdk_pixbuf_fill(picture.get(), rgb << 8 | 0xff);
    return picture;
}

void SavePng(const std::string& path, int width, int height, guint32 rgb)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    gdk_pixbuf_save(Solid(width, height, rgb).get(), path.c_str(), "png", nullptr, nullptr);
}

void Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// A theme with a colour for each icon KDE's file manager draws here, and the link emblem at
// 16 px (green) and 8 px (blue).
class DolphinTheme {
public:
    static constexpr const char* kName = "DolphinFixture";

    DolphinTheme()
    {
        Write(dir_ / "DolphinFixture/index.theme",
              "[Icon Theme]\nName=DolphinFixture\nInherits=hicolor\n"
              "Directories=32/mimetypes,32/places,32/apps,32/status,16/emblems,8/emblems\n"
              "[32/mimetypes]\nSize=32\nType=Fixed\n[32/places]\nSize=32\nType=Fixed\n"
              "[32/apps]\nSize=32\nType=Fixed\n[32/status]\nSize=32\nType=Fixed\n"
              "[16/emblems]\nSize=16\nType=Fixed\n[8/emblems]\nSize=8\nType=Fixed\n");
        Write(dir_ / "hicolor/index.theme", "[Icon Theme]\nName=Hicolor\nDirectories=\n");
        Icon("32/mimetypes/text-x-generic", 32, kRed);
        Icon("32/mimetypes/application-octet-stream", 32, kYellow);
        Icon("32/mimetypes/image-png", 32, kWhite);
        Icon("32/places/folder", 32, kBlue);
        Icon("32/places/folder-red", 32, kMagenta);
        Icon("32/apps/accessories-calculator", 32, kCyan);
        Icon("32/status/unknown", 32, kGrey);
        Icon("16/emblems/emblem-symbolic-link", 16, kGreen);
        Icon("8/emblems/emblem-symbolic-link", 8, kBlue);
    }

    const std::string& SearchPath() const { return dir_.Path(); }

private:
    void Icon(const std::string& name, int size, guint32 rgb)
    {
        SavePng(dir_ / ("DolphinFixture/" + name + ".png"), size, size, rgb);
    }

    TempDir dir_;
};

// `base` all over, with an emblem of `emblem` in the square from (left, top) of `size`.
MappedIcon WithSquare(guint32 base, guint32 emblem, int left, int top, int size)
{
    MappedIcon icon;
    for (int i = 0; i < 32 * 32; ++i) {
        const int x = i % 32, y = i / 32;
        const bool under = x >= left && x < left + size && y >= top && y < top + size;
        icon[i] = Index(under ? emblem : base);
    }
    return icon;
}

class DolphinIconTest : public testing::Test {
protected:
    DolphinIconTest()
    {
        UseFileManager(FileManager::kDolphin);
        UseIconTheme({theme_.SearchPath()}, DolphinTheme::kName);
        Write(dir_ / "a.txt", "hello\n");
        EXPECT_EQ(symlink("a.txt", (dir_ / "link").c_str()), 0);
        EXPECT_EQ(symlink("missing", (dir_ / "broken").c_str()), 0);
        mkdir((dir_ / "plain").c_str(), 0755);
        Write(dir_ / "red/.directory", "[Desktop Entry]\nIcon=folder-red\n");
        Write(dir_ / "lost/.directory", "[Desktop Entry]\nIcon=no-such-icon\n");
        Write(dir_ / "other/.directory", "[Dolphin]\nIcon=folder-red\n");
        Write(dir_ / "calculator.desktop",
              "[Desktop Entry]\nType=Application\nName=C\nExec=true\n"
              "Icon=accessories-calculator\n");
        SavePng(dir_ / "own.png", 32, 32, kWhite);
        Write(dir_ / "own.desktop", "[Desktop Entry]\nType=Link\nName=O\nURL=https://example.org\n"
                                    "Icon=" + (dir_ / "own.png") + "\n");
        mkfifo((dir_ / "fifo.png").c_str(), 0644);
        Write(dir_ / "fifo.desktop", "[Desktop Entry]\nType=Link\nName=F\nURL=https://example.org\n"
                                     "Icon=" + (dir_ / "fifo.png") + "\n");
        Write(dir_ / "lost.desktop", "[Desktop Entry]\nType=Application\nName=L\nExec=true\n"
                                     "Icon=no-such-icon\n");
        SavePng(dir_ / "photo.png", 300, 200, kYellow);
        EXPECT_EQ(symlink("photo.png", (dir_ / "photo-link").c_str()), 0);
        Write(dir_ / "paper.pdf", "%PDF-1.4\n");
    }
    ~DolphinIconTest() override
    {
        UseIconTheme({}, {});
        UseFileManager(std::nullopt);
        ShowView(nullptr);
    }

    // Dolphin's global view properties naming view mode `mode` (0 icons, 1 details, 2
    // compact), as Dolphin 22.12 writes them; none: no file, Dolphin's default.
    static void ShowView(const char* mode)
    {
        const std::string file = std::string(g_get_user_data_dir()) +
                                 "/dolphin/view_properties/global/.directory";
        std::filesystem::remove(file);
        if (mode != nullptr)
            Write(file, std::string("[Dolphin]\nVersion=4\nViewMode=") + mode +
                            "\nPreviewsShown=true\n");
    }

    MappedIcon IconOf(const std::string& name, status_t* status)
    {
        return TrackerIconOf(dir_ / name, status);
    }

    DolphinTheme theme_;
    TempDir dir_;
};

TEST_F(DolphinIconTest, LinksFoldersAndDesktopFilesAsDolphinDrawsThem)
{
    const struct {
        const char* name;
        MappedIcon expected;
    } cases[] = {
        {"a.txt", WithSquare(kRed, kRed, 0, 0, 0)},
        // A link: its target's icon, the 16 px emblem one pixel in from the bottom right.
        {"link", WithSquare(kRed, kGreen, 15, 15, 16)},
        // A broken link: the unknown type's icon, with the same emblem.
        {"broken", WithSquare(kYellow, kGreen, 15, 15, 16)},
        {"plain", WithSquare(kBlue, kBlue, 0, 0, 0)},
        // A folder's .directory names its icon; a name the theme lacks shows "unknown";
        // outside [Desktop Entry] it names nothing.
        {"red", WithSquare(kMagenta, kMagenta, 0, 0, 0)},
        {"lost", WithSquare(kGrey, kGrey, 0, 0, 0)},
        {"other", WithSquare(kBlue, kBlue, 0, 0, 0)},
        // A desktop file shows its Icon=, a name or a file.
        {"calculator.desktop", WithSquare(kCyan, kCyan, 0, 0, 0)},
        {"own.desktop", WithSquare(kWhite, kWhite, 0, 0, 0)},
        {"lost.desktop", WithSquare(kGrey, kGrey, 0, 0, 0)},
        // A FIFO named as the icon is never opened (that would hang): no icon there.
        {"fifo.desktop", WithSquare(kGrey, kGrey, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        status_t status;
        EXPECT_EQ(IconOf(c.name, &status), c.expected) << c.name;
        EXPECT_EQ(status, B_OK) << c.name;
    }
}

// The real file system but for one file, `path`: opening it fails with `open_error` and
// reading it with `read_error` (0: neither), and once it is closed `fifo` (where not empty)
// is renamed over it, as a neighbour swaps a FIFO in after a check.
class NeighbourFiles : public RealFileSystem {
public:
    std::string path, fifo;
    int open_error = 0, read_error = 0;

    int Open(const char* name, int flags, mode_t mode) override
    {
        if (name == path && open_error != 0) {
            errno = open_error;
            return -1;
        }
        const int fd = RealFileSystem::Open(name, flags, mode);
        if (name == path)
            watched_ = fd;
        return fd;
    }
    ssize_t Read(int fd, void* data, std::size_t size) override
    {
        if (fd == watched_ && read_error != 0) {
            errno = read_error;
            return -1;
        }
        return RealFileSystem::Read(fd, data, size);
    }
    int Close(int fd) override
    {
        const int closed = RealFileSystem::Close(fd);
        if (fd == watched_) {
            watched_ = -1;
            if (!fifo.empty()) {
                EXPECT_EQ(rename(fifo.c_str(), path.c_str()), 0) << path;
            }
        }
        return closed;
    }

private:
    int watched_ = -1;
};

TEST_F(DolphinIconTest, AFoldersPictureThatCannotBeDrawnShowsTheUnknownIcon)
{
    // As Dolphin 22.12 shows it: a picture it can load (a link followed), else the icon of
    // a name the theme lacks, whatever kept the picture from being drawn.
    SavePng(dir_ / "secret.png", 32, 32, kWhite);
    Write(dir_ / "empty.png", "");
    Write(dir_ / "words.png", "no picture\n");
    Write(dir_ / "huge.png", "");
    ASSERT_EQ(truncate((dir_ / "huge.png").c_str(), 2LL << 30), 0);
    ASSERT_EQ(symlink("own.png", (dir_ / "own-link.png").c_str()), 0);
    const struct {
        const char* folder;
        std::string picture;
        int open_error;
        guint32 expected;
    } cases[] = {
        {"with-picture", dir_ / "own.png", 0, kWhite},
        {"linked", dir_ / "own-link.png", 0, kWhite},
        {"missing", dir_ / "none.png", 0, kGrey},
        {"fifo-named", dir_ / "fifo.png", 0, kGrey},
        {"empty", dir_ / "empty.png", 0, kGrey},
        {"not-a-picture", dir_ / "words.png", 0, kGrey},
        {"huge", dir_ / "huge.png", 0, kGrey},
        {"kernel-file", "/proc/self/mem", 0, kGrey},
        {"unreadable", dir_ / "secret.png", EACCES, kGrey},
    };
    for (const auto& c : cases) {
        Write(dir_ / (std::string(c.folder) + "/.directory"), "[Desktop Entry]\nIcon=" + c.picture + "\n");
        NeighbourFiles files;
        files.path = c.picture;
        files.open_error = c.open_error;
        const FileSystemInUse in_use(files);
        status_t status;
        EXPECT_EQ(IconOf(c.folder, &status), WithSquare(c.expected, c.expected, 0, 0, 0)) << c.folder;
        EXPECT_EQ(status, B_OK) << c.folder;
    }
}

TEST_F(DolphinIconTest, AFoldersPictureThatFailsToBeReadFailsTheIcon)
{
    Write(dir_ / "folder/.directory", "[Desktop Entry]\nIcon=" + (dir_ / "own.png") + "\n");
    NeighbourFiles files;
    files.path = dir_ / "own.png";
    files.read_error = EIO;
    const FileSystemInUse in_use(files);
    status_t status;
    IconOf("folder", &status);
    EXPECT_EQ(status, B_IO_ERROR);
}

TEST_F(DolphinIconTest, AFifoSwappedInForAFoldersPictureIsNeverOpened)
{
    // The picture is read once; a FIFO put in its place after that is never waited for.
    SavePng(dir_ / "swapped.png", 32, 32, kWhite);
    ASSERT_EQ(mkfifo((dir_ / "neighbours-fifo").c_str(), 0644), 0);
    Write(dir_ / "folder/.directory", "[Desktop Entry]\nIcon=" + (dir_ / "swapped.png") + "\n");
    NeighbourFiles files;
    files.path = dir_ / "swapped.png";
    files.fifo = dir_ / "neighbours-fifo";
    const FileSystemInUse in_use(files);
    status_t status = B_ERROR;
    MappedIcon icon;
    EXPECT_TRUE(EndsWithin(10, files.path, [&] { icon = IconOf("folder", &status); }));
    EXPECT_EQ(icon, WithSquare(kWhite, kWhite, 0, 0, 0));
    EXPECT_EQ(status, B_OK);
    struct stat swapped;
    ASSERT_EQ(lstat(files.path.c_str(), &swapped), 0);
    EXPECT_TRUE(S_ISFIFO(swapped.st_mode));
}

// What a 300 x 200 thumbnail looks like in Dolphin's cell: the picture at (3, 7) to (28, 23)
// in its shadow, a link's 8 px emblem at (23, 19).
void ExpectFramed(const MappedIcon& icon, guint32 picture, bool emblem, const char* what)
{
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool under_emblem = emblem && x >= 23 && x < 31 && y >= 19 && y < 27;
            const bool in_picture = x >= 3 && x <= 28 && y >= 7 && y <= 23;
            if (under_emblem || in_picture) {
                EXPECT_EQ(icon[32 * y + x], Index(under_emblem ? kBlue : picture))
                    << what << " " << x << "," << y;
            }
        }
    // The shadow: opaque grey beside the picture (Dolphin shows 160 there), nothing above it.
    EXPECT_EQ(icon[32 * 15 + 2], PaletteIndex(160, 160, 160, 255)) << what;
    EXPECT_EQ(icon[32 * 4 + 15], kTransparentIndex) << what;
}

TEST_F(DolphinIconTest, ThumbnailsInTheirShadowAndALinksWithItsEmblem)
{
    status_t status;
    for (const char* mode : {"1", "2"}) {
        ShowView(mode);
        ExpectFramed(IconOf("photo.png", &status), kYellow, false, mode);
        EXPECT_EQ(status, B_OK);
    }
    ExpectFramed(IconOf("photo.png", &status), kYellow, false, "photo.png");
    EXPECT_EQ(status, B_OK);
    ExpectFramed(IconOf("photo-link", &status), kYellow, true, "photo-link");
    EXPECT_EQ(status, B_OK);
}

// Dolphin's icon view, its default, gives a thumbnail its item's width and sets it on the
// cell's bottom edge (Dolphin 22.12.3, breeze, the pictures of scripts/compare-file-managers):
// a 120 x 80 photo drawn 39 x 26 in its shadow, 45 x 32, filling the cell's width from row 2
// to row 27; a 160 x 40 one 96 x 24, from row 4 to row 27, the shadow from row 2.
TEST_F(DolphinIconTest, TheIconViewDrawsAWideThumbnailBeyondTheCellOnItsBottom)
{
    SavePng(dir_ / "wide.png", 160, 40, kYellow);
    const struct {
        const char* name;
        int first_row, last_row, first_shadow;
    } pictures[] = {{"photo.png", 2, 27, 0}, {"wide.png", 4, 27, 2}};
    for (const char* mode : {static_cast<const char*>(nullptr), "0", "7"}) {
        ShowView(mode);
        for (const auto& p : pictures) {
            status_t status;
            const MappedIcon icon = IconOf(p.name, &status);
            const std::string what = std::string(mode ? mode : "no view properties") + " " + p.name;
            EXPECT_EQ(status, B_OK) << what;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const bool in_picture = y >= p.first_row && y <= p.last_row;
                    EXPECT_EQ(icon[32 * y + x] == Index(kYellow), in_picture)
                        << what << " " << x << "," << y;
                    if (!in_picture) {
                        EXPECT_EQ(icon[32 * y + x] == kTransparentIndex, y < p.first_shadow)
                            << what << " " << x << "," << y;
                    }
                }
        }
    }
}

TEST_F(DolphinIconTest, ViewPropertiesThatCannotBeReadFailTheThumbnail)
{
    ShowView("0");
    const std::string file = std::string(g_get_user_data_dir()) +
                             "/dolphin/view_properties/global/.directory";
    NeighbourFiles files;
    files.path = file;
    files.read_error = EIO;
    const FileSystemInUse in_use(files);
    status_t status;
    IconOf("photo.png", &status);
    EXPECT_EQ(status, B_IO_ERROR);
}

TEST_F(DolphinIconTest, CachedThumbnailsOfImagesFromTheNormalFolderOnly)
{
    ShowView("1");
    // A valid normal thumbnail of an image is drawn; a large one, or one left by another
    // thumbnailer for a PDF, is not; nor is one the image has changed since.
    const struct {
        const char* name;
        const char* folder;
        bool stale;
        guint32 expected;  // the colour drawn; 0: none, the PDF's icon
    } cases[] = {
        {"cached.png", kNormalThumbnails, false, kMagenta},
        {"large.png", kLargeThumbnails, false, kYellow},
        {"stale.png", kNormalThumbnails, true, kYellow},
        {"paper.pdf", kNormalThumbnails, false, 0},
    };
    for (const auto& c : cases) {
        const std::string file = dir_ / c.name;
        if (c.expected != 0)
            SavePng(file, 300, 200, kYellow);
        ASSERT_NE(CacheThumbnail(c.folder, file, Solid(128, 85, kMagenta).get()), "") << c.name;
        if (c.stale) {
            const struct timespec earlier[2] = {{1000000000, 0}, {1000000000, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), earlier, 0), 0);
        }
        status_t status;
        const MappedIcon icon = IconOf(c.name, &status);
        EXPECT_EQ(status, B_OK) << c.name;
        if (c.expected != 0)
            ExpectFramed(icon, c.expected, false, c.name);
        else
            EXPECT_EQ(std::count(icon.begin(), icon.end(), Index(kMagenta)), 0) << c.name;
    }
}

}  // namespace
