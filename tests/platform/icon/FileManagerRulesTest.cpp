// Each file manager's rules for an entry's icon, on a small theme of solid squares, for all
// seven profiles: link emblems and broken links, thumbnails' scaling and which are shown,
// desktop files, special folders; custom icons and GTK 2's theme.
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Bitmap.h"
#include "platform/NodeInfo.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/Palette.h"
#include "platform/linux/icon/CustomIcon.h"
#include "platform/linux/icon/DesktopFileIcon.h"
#include "platform/linux/icon/EntryQuery.h"
#include "platform/linux/icon/FileManagers.h"
#include "platform/linux/icon/Gtk2ThemeName.h"
#include "platform/linux/icon/ShownThumbnail.h"
#include "platform/linux/icon/ThemeIcons.h"
#include "support/TempDir.h"
#include "support/ThumbnailCache.h"
#include "support/Watchdog.h"

namespace {

constexpr uint8 kRed = 1 + 36 * 5;
constexpr uint8 kYellow = 1 + 36 * 5 + 6 * 5;
constexpr uint8 kCyan = 1 + 6 * 5 + 5;
constexpr uint8 kMagenta = 1 + 36 * 5 + 5;
constexpr uint8 kBlue = 1 + 5;
constexpr uint8 kGreen = 1 + 6 * 5;
constexpr uint8 kOrange = 1 + 36 * 5 + 6 * 3;
constexpr uint8 kWhite = 1 + 36 * 5 + 6 * 5 + 5;
constexpr uint8 kGrey = 1 + 36 * 1 + 6 * 1 + 1;

// The folders the process's GLib reads at its first use: set by main before any test.
struct Scratch {
    TempDir config, cache, work;
};
Scratch* scratch = nullptr;

std::string Documents()
{
    return scratch->work / "Documents";
}

// A picture filled with `index` inside the rectangle, `base` elsewhere.
struct Rect {
    int left, top, right, bottom;  // right and bottom excluded
};
MappedIcon Painted(MappedIcon icon, Rect rect, uint8 index)
{
    for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, 32); ++y)
        for (int x = std::max(rect.left, 0); x < std::min(rect.right, 32); ++x)
            icon[32 * y + x] = index;
    return icon;
}
MappedIcon Filled(uint8 index)
{
    MappedIcon icon;
    icon.fill(index);
    return icon;
}

// PCManFM's link emblem as seen on its screenshots: G grey, W white, B black.
MappedIcon WithPcmanfmEmblem(MappedIcon icon, int left, int top)
{
    static const char* const rows[] = {"GGGGGGGGGB", "GWWWWWWWWB", "GWBBBBBWWB", "GWBBBBWWWB",
                                       "GWBBBBBWWB", "GWBBBBBBWB", "GWBWWBBBWB", "GWWWWBBBWB",
                                       "GWWWWWWWWB", "BBBBBBBBBB"};
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const char c = rows[y][x];
            const uint8 level = c == 'G' ? 128 : c == 'W' ? 255 : 0;
            icon[32 * (top + y) + left + x] = PaletteIndex(level, level, level, 255);
        }
    }
    return icon;
}

// Two themes of solid squares (scalable, so any size is exact): "Rules", falling back on
// "RulesParent", which alone has the Documents folder's own icon.
class RulesTheme {
public:
    RulesTheme()
    {
        Theme("Rules", "RulesParent",
              {{"text-x-generic", "#ff0000"},
               {"folder", "#0000ff"},
               {"inode-symlink", "#ff00ff"},
               {"dialog-warning", "#ff9900"},
               {"application-x-desktop", "#00ffff"},
               {"fixture-app", "#00ff00"},
               {"application-octet-stream", "#333333"},
               {"emblem-symbolic-link", "#ffff00"},
               {"emblem-unreadable", "#00ffff"},
               {"emblem-readonly", "#996633"},
               {"text-x-preview", "#999999"}});
        Theme("RulesParent", "hicolor", {{"folder-documents", "#ffffff"}});
        Theme("hicolor", "", {});
    }
    const std::string& SearchPath() const { return dir_.Path(); }

private:
    void Theme(const std::string& name, const std::string& parent,
               const std::vector<std::pair<std::string, std::string>>& icons)
    {
        const std::string folder = dir_ / name;
        std::filesystem::create_directories(folder + "/scalable");
        std::ofstream(folder + "/index.theme")
            << "[Icon Theme]\nName=" << name << "\nInherits=" << parent
            << "\nDirectories=scalable\n\n[scalable]\nSize=32\nMinSize=1\nMaxSize=512\n"
               "Type=Scalable\n";
        for (const auto& [icon, colour] : icons) {
            std::ofstream(folder + "/scalable/" + icon + ".svg")
                << "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                   "<rect width='16' height='16' fill='"
                << colour << "'/></svg>\n";
        }
    }

    TempDir dir_;
};

class FileManagerRules : public testing::Test {
protected:
    FileManagerRules()
    {
        UseIconTheme({theme_.SearchPath()}, "Rules");
        std::ofstream(dir_ / "a.txt") << "hello\n";
        EXPECT_EQ(symlink((dir_ / "a.txt").c_str(), (dir_ / "link").c_str()), 0);
        EXPECT_EQ(symlink((dir_ / "missing").c_str(), (dir_ / "broken").c_str()), 0);
        std::ofstream(dir_ / "app.desktop")
            << "[Desktop Entry]\nType=Application\nName=App\nExec=true\nIcon=fixture-app\n";
        std::ofstream(dir_ / "path.desktop")
            << "[Desktop Entry]\nType=Application\nName=App\nExec=true\nIcon="
            << (dir_ / "a.png") << "\n";
        // A 32 x 16 photo, centred 8 pixels down, and a link to it.
        GdkPixbuf* photo = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 32, 16);
        gdk_pixbuf_fill(photo, 0x0000ffff);
        gdk_pixbuf_save(photo, (dir_ / "photo.png").c_str(), "png", nullptr, nullptr);
        g_object_unref(photo);
        EXPECT_EQ(symlink((dir_ / "photo.png").c_str(), (dir_ / "photo-link").c_str()), 0);
    }
    ~FileManagerRules() override
    {
        UseIconTheme({}, {});
        UseFileManager(std::nullopt);
    }

    // The icon of `path` as `manager` draws it.
    MappedIcon IconOf(FileManager manager, const std::string& path)
    {
        UseFileManager(manager);
        UseIconTheme({theme_.SearchPath()}, "Rules");
        entry_ref ref;
        EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
        BBitmap bitmap(BRect(0, 0, 31, 31), 0, B_CMAP8);
        EXPECT_EQ(BNodeInfo::GetTrackerIcon(&ref, &bitmap, B_LARGE_ICON), B_OK) << path;
        MappedIcon icon;
        const auto* bits = static_cast<const uint8*>(bitmap.Bits());
        for (int y = 0; y < 32; ++y)
            std::copy_n(bits + bitmap.BytesPerRow() * y, 32, icon.data() + 32 * y);
        return icon;
    }
    std::string At(const char* name) { return dir_ / name; }

    RulesTheme theme_;
    TempDir dir_;
};

TEST_F(FileManagerRules, LinksAndBrokenLinksAsEachDrawsThem)
{
    const MappedIcon photo = Painted(Filled(kTransparentIndex), {0, 8, 32, 24}, kBlue);
    const struct {
        FileManager manager;
        const char* entry;
        MappedIcon expected;
    } cases[] = {
        // Nautilus and Caja: the target's icon, the link's own when broken, no emblem
        // (Nemo's emblems: NemoLinkEmblemsInTheIconsCorners; Caja's link to a text file is
        // its preview page: CajaDrawsTextFilesAsItsBlankPreviewPage).
        {FileManager::kNautilus, "link", Filled(kRed)},
        {FileManager::kNautilus, "broken", Filled(kMagenta)},
        {FileManager::kNautilus, "photo-link", photo},
        {FileManager::kCaja, "broken", Filled(kMagenta)},
        {FileManager::kCaja, "photo-link", photo},
        // Thunar: a 21 px emblem hanging over the bottom right corner; a broken link's
        // second emblem over the bottom left; the same place over a thumbnail.
        {FileManager::kThunar, "link", Painted(Filled(kRed), {22, 12, 43, 33}, kYellow)},
        {FileManager::kThunar, "broken",
         Painted(Painted(Filled(kMagenta), {-10, 12, 11, 33}, kYellow), {22, 12, 43, 33}, kCyan)},
        {FileManager::kThunar, "photo-link", Painted(photo, {22, 12, 43, 33}, kYellow)},
        // PCManFM and PCManFM-Qt: their own emblem at the picture's top left; a broken
        // link is a warning.
        {FileManager::kPcmanfm, "link", WithPcmanfmEmblem(Filled(kRed), 0, 0)},
        {FileManager::kPcmanfm, "broken", WithPcmanfmEmblem(Filled(kOrange), 0, 0)},
        {FileManager::kPcmanfm, "photo-link", WithPcmanfmEmblem(photo, 0, 8)},
        {FileManager::kPcmanfmQt, "link", WithPcmanfmEmblem(Filled(kRed), 0, 0)},
        {FileManager::kPcmanfmQt, "broken", WithPcmanfmEmblem(Filled(kOrange), 0, 0)},
        {FileManager::kPcmanfmQt, "photo-link", WithPcmanfmEmblem(photo, 0, 8)},
        // Dolphin: a 16 px emblem one pixel in from the bottom right; a broken link is of
        // an unknown type, with the same emblem (its thumbnails: DolphinIconTest).
        {FileManager::kDolphin, "link", Painted(Filled(kRed), {15, 15, 31, 31}, kYellow)},
        {FileManager::kDolphin, "broken", Painted(Filled(kGrey), {15, 15, 31, 31}, kYellow)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IconOf(c.manager, At(c.entry)), c.expected)
            << ProfileOf(c.manager).name << " " << c.entry;
}

TEST_F(FileManagerRules, NemoLinkEmblemsInTheIconsCorners)
{
    // As Nemo 5.6.4 drew them at 32 px (screenshots under Mint-Y): the link's 16 px emblem
    // at the bottom right; over a broken link also the read-only one at the top right and
    // the unreadable one at the bottom left.
    constexpr uint8 kBrown = 1 + 36 * 3 + 6 * 2 + 1;
    const MappedIcon link = Painted(Filled(kRed), {16, 16, 32, 32}, kYellow);
    const MappedIcon broken =
        Painted(Painted(Painted(Filled(kMagenta), {16, 16, 32, 32}, kYellow), {16, 0, 32, 16},
                        kBrown),
                {0, 16, 16, 32}, kCyan);
    EXPECT_EQ(IconOf(FileManager::kNemo, At("link")), link);
    EXPECT_EQ(IconOf(FileManager::kNemo, At("broken")), broken);
}

TEST_F(FileManagerRules, CajaDrawsTextFilesAsItsBlankPreviewPage)
{
    // Caja 1.26.1 under menta drew plain text, C source, a desktop file and a link to a
    // text file as the blank page, an executable shell script as its type's icon.
    constexpr uint8 kGrey = 1 + 36 * 3 + 6 * 3 + 3;
    std::ofstream(At("script.txt")) << "#!/bin/sh\n";
    ASSERT_EQ(chmod(At("script.txt").c_str(), 0755), 0);
    const struct {
        FileManager manager;
        const char* entry;
        MappedIcon expected;
    } cases[] = {
        {FileManager::kCaja, "a.txt", Filled(kGrey)},
        {FileManager::kCaja, "link", Filled(kGrey)},
        {FileManager::kCaja, "app.desktop", Filled(kGrey)},
        {FileManager::kCaja, "script.txt", Filled(kRed)},
        {FileManager::kCaja, "broken", Filled(kMagenta)},
        {FileManager::kNautilus, "a.txt", Filled(kRed)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IconOf(c.manager, At(c.entry)), c.expected)
            << ProfileOf(c.manager).name << " " << c.entry;
}

TEST_F(FileManagerRules, AFifoTheThemeHasNoIconForIsAPlainDocument)
{
    // Thunar 4.18.4 under Adwaita, Nemo 5.6.4 under Mint-Y and Caja 1.26.1 under menta
    // drew a FIFO, which none of those themes has an icon for, as the theme's
    // text-x-generic.
    ASSERT_EQ(mkfifo(At("pipe").c_str(), 0644), 0);
    for (const FileManager manager : {FileManager::kThunar, FileManager::kNemo, FileManager::kCaja})
        EXPECT_EQ(IconOf(manager, At("pipe")), Filled(kRed)) << ProfileOf(manager).name;
}

TEST_F(FileManagerRules, NautilusScalesAThumbnailAtEachPixelsCentre)
{
    // Columns of 0, 40, 80 and 255, over and over: at a quarter of the size each pixel's
    // centre falls between a 40 and an 80, while gdk-pixbuf's scaling averages all four.
    GdkPixbuf* stripes = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 128, 128);
    guchar* pixels = gdk_pixbuf_get_pixels(stripes);
    const guchar levels[] = {0, 40, 80, 255};
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            std::fill_n(pixels + gdk_pixbuf_get_rowstride(stripes) * y + 3 * x, 3, levels[x % 4]);
    gdk_pixbuf_save(stripes, At("stripes.png").c_str(), "png", nullptr, nullptr);
    g_object_unref(stripes);
    const MappedIcon centres = Filled(PaletteIndex(60, 60, 60, 255));
    EXPECT_EQ(IconOf(FileManager::kNautilus, At("stripes.png")), centres);
    for (const FileManager other :
         {FileManager::kThunar, FileManager::kDolphin, FileManager::kPcmanfm,
          FileManager::kPcmanfmQt, FileManager::kNemo, FileManager::kCaja})
        EXPECT_NE(IconOf(other, At("stripes.png")), centres) << ProfileOf(other).name;
}

TEST_F(FileManagerRules, ALargeCachedThumbnailIsScaledFromItsOwnSize)
{
    // 256 x 171 fits 32 x 21.375: 21 rows from 5 on, where a pass through the normal size
    // (128 x 86) would give 22.
    std::ofstream(At("paper.pdf")) << "%PDF-1.4\n";
    GdkPixbuf* large = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 256, 171);
    gdk_pixbuf_fill(large, 0xff0000ff);
    ASSERT_NE(CacheThumbnail(kLargeThumbnails, At("paper.pdf"), large), "");
    g_object_unref(large);
    const MappedIcon rows = Painted(Filled(kTransparentIndex), {0, 5, 32, 26}, kRed);
    // (Nemo stands its thumbnails on the cell's bottom edge: NemoDrawingTest.)
    for (const FileManager manager : {FileManager::kNautilus, FileManager::kThunar,
                                      FileManager::kPcmanfm, FileManager::kPcmanfmQt,
                                      FileManager::kCaja})
        EXPECT_EQ(IconOf(manager, At("paper.pdf")), rows) << ProfileOf(manager).name;
    // Dolphin shows only images' thumbnails, and only from the normal folder: the PDF's
    // own icon, nothing of the thumbnail.
    const MappedIcon dolphin = IconOf(FileManager::kDolphin, At("paper.pdf"));
    EXPECT_EQ(std::count(dolphin.begin(), dolphin.end(), kRed), 0);
}

TEST_F(FileManagerRules, DesktopFilesShowTheirOwnIconWhereTheFileManagerDoes)
{
    // PCManFM, PCManFM-Qt and Dolphin show the icon Icon= names; the others the type's
    // (Caja its text preview page: CajaDrawsTextFilesAsItsBlankPreviewPage).
    const struct {
        FileManager manager;
        uint8 colour;
    } cases[] = {
        {FileManager::kPcmanfm, kGreen}, {FileManager::kPcmanfmQt, kGreen},
        {FileManager::kDolphin, kGreen}, {FileManager::kNautilus, kCyan},
        {FileManager::kThunar, kCyan},   {FileManager::kNemo, kCyan},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IconOf(c.manager, At("app.desktop")), Filled(c.colour))
            << ProfileOf(c.manager).name;
    // To PCManFM an icon named by its path is not read: the type's icon stays.
    EXPECT_EQ(IconOf(FileManager::kPcmanfm, At("path.desktop")), Filled(kCyan));
    EXPECT_EQ(IconOf(FileManager::kPcmanfmQt, At("path.desktop")), Filled(kCyan));
    // Nor is a desktop file over a megabyte, also through a link to it.
    std::ofstream(At("big.desktop"))
        << "[Desktop Entry]\nType=Application\nName=App\nExec=true\nIcon=fixture-app\n"
        << std::string(1 << 20, '#') << "\n";
    ASSERT_EQ(symlink(At("big.desktop").c_str(), At("big-link.desktop").c_str()), 0);
    EXPECT_EQ(IconOf(FileManager::kPcmanfm, At("big.desktop")), Filled(kCyan));
    EXPECT_EQ(IconOf(FileManager::kPcmanfm, At("big-link.desktop")),
              WithPcmanfmEmblem(Filled(kCyan), 0, 0));
}

TEST_F(FileManagerRules, SpecialFoldersByTheirOwnNameAloneOrWithTheRest)
{
    // GIO's names looked up together find this theme's plain folder before the inherited
    // theme's Documents folder; Thunar asks for the Documents folder's own name alone.
    for (const FileManager manager : {FileManager::kNautilus, FileManager::kDolphin,
                                      FileManager::kPcmanfm, FileManager::kPcmanfmQt,
                                      FileManager::kNemo, FileManager::kCaja})
        EXPECT_EQ(IconOf(manager, Documents()), Filled(kBlue)) << ProfileOf(manager).name;
    EXPECT_EQ(IconOf(FileManager::kThunar, Documents()), Filled(kWhite));
    // Any other folder is a folder to both.
    std::filesystem::create_directory(At("plain"));
    EXPECT_EQ(IconOf(FileManager::kThunar, At("plain")), Filled(kBlue));
}

TEST(CustomIcons, ShownWhereTheFileManagerShowsThem)
{
    const TempDir dir;
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 8, 8);
    gdk_pixbuf_fill(picture, 0x00ff00ff);
    const std::string png = dir / "custom.png";
    gdk_pixbuf_save(picture, png.c_str(), "png", nullptr, nullptr);
    g_object_unref(picture);
    ASSERT_EQ(symlink("custom.png", (dir / "custom-link.png").c_str()), 0);
    const auto uri_of = [](const std::string& path) {
        const GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
        return std::string(GChars(g_file_get_uri(file.get())).get());
    };
    // Each attribute's value ("": not set) and what a file manager that shows custom icons
    // shows: the picture (8 px wide), else the name, else neither.
    const struct {
        const char* what;
        std::string uri, name;
        bool picture;
        const char* shown_name;
    } cases[] = {
        {"a picture", uri_of(png), "", true, nullptr},
        {"a link to a picture, followed", uri_of(dir / "custom-link.png"), "", true, nullptr},
        {"a name", "", "starred", false, "starred"},
        {"a picture over a name", uri_of(png), "starred", true, nullptr},
        {"a picture not there gives way to the name", "file:///no/such/icon.png", "starred",
         false, "starred"},
        {"a picture under a regular file is not there", uri_of(png + "/inner.png"), "starred",
         false, "starred"},
        {"an empty name is none", "", "", false, nullptr},
    };
    const FileManager showing[] = {FileManager::kNautilus, FileManager::kNemo, FileManager::kCaja};
    for (const auto& c : cases) {
        const GObjectPtr<GFileInfo> info(g_file_info_new());
        if (!c.uri.empty())
            g_file_info_set_attribute_string(info.get(), "metadata::custom-icon", c.uri.c_str());
        g_file_info_set_attribute_string(info.get(), "metadata::custom-icon-name", c.name.c_str());
        for (int m = 0; m <= int(FileManager::kCaja); ++m) {
            const auto manager = FileManager(m);
            const bool shows = std::find(std::begin(showing), std::end(showing), manager) !=
                               std::end(showing);
            const std::string where = std::string(c.what) + ", " + ProfileOf(manager).name;
            CustomIcon custom;
            EXPECT_EQ(CustomIconOf(Files(), info.get(), ProfileOf(manager), &custom), B_OK) << where;
            EXPECT_EQ(bool(custom.picture), shows && c.picture) << where;
            if (custom.picture) {
                EXPECT_EQ(gdk_pixbuf_get_width(custom.picture.get()), 8) << where;
                // The path whose readers decide who may see what is drawn of it.
                const GChars path(g_filename_from_uri(c.uri.c_str(), nullptr, nullptr));
                EXPECT_EQ(custom.path, path.get()) << where;
            }
            // Caja 1.26.1 showed the picture but not the name (a text file named user-trash
            // kept its page).
            const bool shows_name = shows && manager != FileManager::kCaja;
            const GChars name(custom.names ? g_icon_to_string(custom.names.get()) : nullptr);
            EXPECT_STREQ(name.get(), shows_name ? c.shown_name : nullptr) << where;
        }
    }
}

TEST(DesktopFileIcons, AFifoSwappedInAfterItWasTypedIsNeverWaitedFor)
{
    // GIO typed the file a desktop file; a FIFO is in its place when it is read: the
    // icon is neither the desktop file's nor the FIFO's, and the conversion fails.
    const TempDir dir;
    const std::string path = dir / "app.desktop";
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    GObjectPtr<GIcon> icon;
    EXPECT_TRUE(EndsWithin(10, path, [&] {
        EXPECT_EQ(DesktopFileIcon(Files(), path.c_str(), "application/x-desktop", &icon),
                  B_BAD_TYPE);
    }));
    EXPECT_FALSE(icon);
    // The same name as a desktop file names its icon.
    ASSERT_EQ(unlink(path.c_str()), 0);
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=App\nExec=true\nIcon=fixture-app\n";
    EXPECT_EQ(DesktopFileIcon(Files(), path.c_str(), "application/x-desktop", &icon), B_OK);
    ASSERT_TRUE(icon);
    EXPECT_STREQ(GChars(g_icon_to_string(icon.get())).get(), "fixture-app");
}

TEST(EntryKinds, GiosAnswerForAnotherKindOfFileThanTheEntrysLstatFailsTheIcon)
{
    // A FIFO renamed over a picture between the entry's lstat and GIO's query, or back:
    // GIO's answer is for another file than the one the rules were chosen for.
    const TempDir dir;
    std::ofstream(dir / "file") << "text\n";
    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("file", (dir / "link").c_str()), 0);
    const struct {
        const char* lstat_of;
        const char* asked_of;
        status_t expected;
    } cases[] = {
        {"file", "file", B_OK},          {"folder", "folder", B_OK},
        {"fifo", "fifo", B_OK},          {"link", "file", B_OK},  // GIO follows the link
        {"fifo", "file", B_IO_ERROR},    {"file", "fifo", B_IO_ERROR},
        {"file", "folder", B_IO_ERROR},  {"folder", "fifo", B_IO_ERROR},
    };
    for (const auto& c : cases) {
        struct stat entry;
        ASSERT_EQ(lstat((dir / c.lstat_of).c_str(), &entry), 0);
        const GObjectPtr<GFile> file(g_file_new_for_path((dir / c.asked_of).c_str()));
        const GObjectPtr<GFileInfo> info(g_file_query_info(
            file.get(), G_FILE_ATTRIBUTE_STANDARD_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
        ASSERT_TRUE(info);
        EXPECT_EQ(CheckSameKind(entry, info.get()), c.expected) << c.lstat_of << " " << c.asked_of;
    }
}

TEST(Gtk2ThemeName, TheLastSettingOfAGtkrcWins)
{
    const struct {
        const char* rc;
        std::optional<std::string> expected;
    } cases[] = {
        {"gtk-icon-theme-name=\"Papirus\"\n", "Papirus"},
        {"  gtk-icon-theme-name = \"Papirus Dark\"  \n", "Papirus Dark"},
        {"gtk-icon-theme-name=\"A\"\ngtk-theme-name=\"B\"\ngtk-icon-theme-name=\"C\"", "C"},
        {"gtk-theme-name=\"Papirus\"\n", std::nullopt},
        {"gtk-icon-theme-name=Papirus\n", std::nullopt},  // GTK 2 wants the quotes
        {"gtk-icon-theme-name=\"unclosed\n", std::nullopt},
        {"# gtk-icon-theme-name=\"Papirus\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GtkrcIconThemeName(c.rc), c.expected) << c.rc;
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    Scratch folders;
    scratch = &folders;
    std::filesystem::create_directory(Documents());
    std::ofstream(folders.config / "user-dirs.dirs")
        << "XDG_DOCUMENTS_DIR=\"" << Documents() << "\"\n";
    setenv("XDG_CONFIG_HOME", folders.config.Path().c_str(), 1);
    setenv("XDG_CACHE_HOME", folders.cache.Path().c_str(), 1);
    g_reload_user_special_dirs_cache();
    return RUN_ALL_TESTS();
}

// GIO's own query types a file by its first bytes where its name does not tell, opening it
// with a blocking open; the query made instead types every kind alike without that open,
// as GIO's full query does (the reference here), its icons included.
TEST(EntryTypes, TypedAsGioTypesThemWithoutItsOpen)
{
    const TempDir dir;
    std::ofstream(dir / "notes.txt") << "notes\n";
    std::ofstream(dir / "page") << "<html><body>a page</body></html>\n";
    std::ofstream(dir / "script") << "#!/bin/sh\necho hi\n";
    std::ofstream(dir / "data") << std::string("\x7f" "ELF\x02\x01\x01", 7);
    std::ofstream(dir / "empty");
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink("page", (dir / "link").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (dir / "broken").c_str()), 0);
    const char* attributes = G_FILE_ATTRIBUTE_STANDARD_ICON "," G_FILE_ATTRIBUTE_STANDARD_TYPE
                             "," G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE;
    for (const char* name : {"notes.txt", "page", "script", "data", "empty", "folder", "pipe",
                             "link", "broken"}) {
        const GObjectPtr<GFile> file(g_file_new_for_path((dir / name).c_str()));
        GError* failure = nullptr;
        const GObjectPtr<GFileInfo> gio(g_file_query_info(file.get(), attributes,
                                                          G_FILE_QUERY_INFO_NONE, nullptr, &failure));
        ASSERT_TRUE(gio) << name;
        GObjectPtr<GFileInfo> ours;
        ASSERT_EQ(Queried(file.get(), attributes, G_FILE_QUERY_INFO_NONE, &ours), B_OK) << name;
        EXPECT_STREQ(g_file_info_get_content_type(ours.get()), g_file_info_get_content_type(gio.get()))
            << name;
        EXPECT_TRUE(g_icon_equal(g_file_info_get_icon(ours.get()), g_file_info_get_icon(gio.get())))
            << name;
    }
    // A FIFO renamed over the file since it was found a regular file is never waited for.
    const GObjectPtr<GFileInfo> typed(g_file_info_new());
    g_file_info_set_file_type(typed.get(), G_FILE_TYPE_REGULAR);
    g_file_info_set_size(typed.get(), 10);
    const std::string pipe = dir / "pipe";
    EXPECT_TRUE(EndsWithin(10, pipe, [&] {
        EXPECT_EQ(TypeAsGioDoes(Files(), pipe.c_str(), typed.get()), B_BAD_TYPE);
    }));
}
