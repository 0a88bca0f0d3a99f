// Tests of thumbnails in place of icons: which entries get one, from the shared cache or made
// from the image, how it is fitted and mapped, and the images that keep the icon.
//
// GLib reads the cache's place and the settings' schemas once per process, so this program
// has a main of its own, which points them at folders of its own first.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/Bitmap.h"
#include "platform/NodeInfo.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/icon/MappedIcon.h"
#include "platform/linux/icon/ThemeIcons.h"
#include "platform/linux/icon/Thumbnail.h"
#include "platform/linux/Palette.h"
#include "support/Files.h"
#include "support/FixtureTheme.h"
#include "support/Pictures.h"
#include "support/SvgBomb.h"
#include "support/ThumbnailCache.h"
#include "support/Watchdog.h"

namespace {

constexpr guint32 kBlue = 0x0000ff, kYellow = 0xffff00, kWhite = 0xffffff, kBlack = 0x000000;
constexpr guint32 kMagenta = 0xff00ff, kCyan = 0x00ffff, kRed = 0xff0000;

// Nautilus' setting of when to show thumbnails, with its values and default.
constexpr char kNautilusSchema[] = R"(<schemalist>
  <enum id="org.gnome.nautilus.SpeedTradeoff">
    <value value="0" nick="always"/>
    <value value="1" nick="local-only"/>
    <value value="2" nick="never"/>
  </enum>
  <schema id="org.gnome.nautilus.preferences" path="/org/gnome/nautilus/preferences/">
    <key name="show-image-thumbnails" enum="org.gnome.nautilus.SpeedTradeoff">
      <default>'local-only'</default>
    </key>
  </schema>
</schemalist>
)";

uint8 Index(guint32 rgb)
{
    return PaletteIndex(rgb >> 16 & 0xff, rgb >> 8 & 0xff, rgb & 0xff, 0xff);
}

MappedIcon Filled(guint32 rgb)
{
    MappedIcon icon;
    icon.fill(Index(rgb));
    return icon;
}

// The fixture theme's icons: images and documents have none of their own and get the
// generic one, green; folders get the blue folder.
const MappedIcon kGenericIcon = Filled(0x00ff00);
const MappedIcon kFolderIcon = Filled(kBlue);

// The bitmap of a `width` x `height` picture of halves (see Halves) centred on transparent.
MappedIcon CentredHalves(int width, int height, guint32 left, guint32 right)
{
    MappedIcon icon;
    icon.fill(kTransparentIndex);
    const int left_x = (32 - width) / 2, top_y = (32 - height) / 2;
    for (int y = top_y; y < top_y + height; ++y)
        for (int x = left_x; x < left_x + width; ++x)
            icon[32 * y + x] = Index(x - left_x < width / 2 ? left : right);
    return icon;
}

// Every file below the folder, with its size.
std::vector<std::pair<std::string, std::uintmax_t>> Listing(const std::string& folder)
{
    std::vector<std::pair<std::string, std::uintmax_t>> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
        files.emplace_back(entry.path().string(), entry.is_regular_file() ? entry.file_size() : 0);
    std::sort(files.begin(), files.end());
    return files;
}

struct Case {
    const char* name;
    MappedIcon expected;
};

class ThumbnailTest : public testing::Test {
protected:
    ThumbnailTest()
    {
        UseFileManager(FileManager::kNautilus);
        UseIconTheme({theme_.SearchPath()}, FixtureTheme::kName);
    }
    ~ThumbnailTest() override
    {
        UseIconTheme({}, {});
        UseFileManager(std::nullopt);
        SetPreference("local-only");
    }

    std::string At(const std::string& name) const { return dir_ / name; }

    void Save(const std::string& name, const GObjectPtr<GdkPixbuf>& picture, const char* type)
    {
        ASSERT_TRUE(SavePicture(picture.get(), At(name), type)) << name;
    }

    // The thumbnail's path in the cache.
    std::string Cache(const char* folder, const std::string& name, const GObjectPtr<GdkPixbuf>& picture)
    {
        const std::string thumbnail = CacheThumbnail(folder, At(name), picture.get());
        EXPECT_NE(thumbnail, "") << name;
        return thumbnail;
    }

    // Moves the file's modification time on, as an edit does.
    void Touch(const std::string& name)
    {
        struct stat st;
        ASSERT_EQ(stat(At(name).c_str(), &st), 0);
        const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 10, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, At(name).c_str(), times, 0), 0);
    }

    static void SetPreference(const char* value)
    {
        const GObjectPtr<GSettings> settings(g_settings_new("org.gnome.nautilus.preferences"));
        ASSERT_TRUE(g_settings_set_string(settings.get(), "show-image-thumbnails", value));
    }

    MappedIcon IconOf(const std::string& name)
    {
        entry_ref ref;
        EXPECT_EQ(get_ref_for_path(At(name).c_str(), &ref), B_OK) << name;
        BBitmap bitmap(BRect(0, 0, 31, 31), 0, B_CMAP8);
        EXPECT_EQ(BNodeInfo::GetTrackerIcon(&ref, &bitmap, B_LARGE_ICON), B_OK) << name;
        MappedIcon icon;
        std::memcpy(icon.data(), bitmap.Bits(), icon.size());
        return icon;
    }

    void ExpectIcons(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(IconOf(c.name), c.expected) << c.name;
    }

    FixtureTheme theme_;
    TempDir dir_;
};

TEST_F(ThumbnailTest, ImagesWithoutThumbnailsAreMadeFittedAndCentred)
{
    Save("photo.png", Halves(64, 64, kBlue, kYellow), "png");
    Save("photo.jpg", Halves(64, 64, kWhite, kBlack), "jpeg");
    Save("big.jpg", Halves(1024, 512, kWhite, kBlack), "jpeg");
    Save("wide.png", Halves(64, 32, kBlue, kYellow), "png");
    Save("tall.png", Halves(32, 64, kBlue, kYellow), "png");
    Save("small.png", Halves(16, 8, kBlue, kYellow), "png");
    std::ofstream(At("note.txt")) << "no picture\n";
    std::ofstream(At("paper.pdf")) << "%PDF-1.4\n";
    const auto cache_before = Listing(g_get_user_cache_dir());
    ExpectIcons({
        {"photo.png", CentredHalves(32, 32, kBlue, kYellow)},
        {"photo.jpg", CentredHalves(32, 32, kWhite, kBlack)},
        {"big.jpg", CentredHalves(32, 16, kWhite, kBlack)},  // decoded at reduced size
        {"wide.png", CentredHalves(32, 16, kBlue, kYellow)},
        {"tall.png", CentredHalves(16, 32, kBlue, kYellow)},
        {"small.png", CentredHalves(16, 8, kBlue, kYellow)},  // never enlarged
        {"paper.pdf", kGenericIcon},  // no thumbnail in the cache, and no image
    });
    EXPECT_NE(IconOf("note.txt"), kGenericIcon);  // the text icon, as before
    EXPECT_EQ(Listing(g_get_user_cache_dir()), cache_before) << "the cache is never written";
}

TEST_F(ThumbnailTest, AnImageUnderAnotherFormatsNameIsReadByItsBytes)
{
    Save("photo.png", Halves(64, 64, kBlue, kYellow), "png");
    Save("photo.jpg", Halves(64, 32, kWhite, kBlack), "jpeg");
    std::ofstream(At("png-named.jpg")) << Read(At("photo.png"));
    // The ICNS loader closes without an error, and without a picture, on other bytes.
    std::ofstream(At("png-named.icns")) << Read(At("photo.png"));
    std::ofstream(At("jpeg-named.png")) << Read(At("photo.jpg"));
    const std::string jpeg = Read(At("photo.jpg"));
    std::ofstream(At("cut-jpeg-named.png")) << jpeg.substr(0, jpeg.size() / 2);
    ExpectIcons({
        {"png-named.jpg", CentredHalves(32, 32, kBlue, kYellow)},
        {"png-named.icns", CentredHalves(32, 32, kBlue, kYellow)},
        {"jpeg-named.png", CentredHalves(32, 16, kWhite, kBlack)},
        {"cut-jpeg-named.png", kGenericIcon},
    });
}

TEST_F(ThumbnailTest, AJpegIsTurnedByItsExifOrientation)
{
    Save("upright.jpg", Halves(64, 32, kWhite, kBlack), "jpeg");
    // An Exif segment whose one tag, the orientation, says "turned half round" (3).
    const std::string exif("\xff\xe1\x00\x22" "Exif\0\0" "MM\x00\x2a\x00\x00\x00\x08"
                           "\x00\x01" "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x03\x00\x00"
                           "\x00\x00\x00\x00",
                           36);
    const std::string jpeg = Read(At("upright.jpg"));
    std::ofstream(At("turned.jpg")) << jpeg.substr(0, 2) << exif << jpeg.substr(2);
    ExpectIcons({
        {"upright.jpg", CentredHalves(32, 16, kWhite, kBlack)},
        {"turned.jpg", CentredHalves(32, 16, kBlack, kWhite)},
    });
}

TEST_F(ThumbnailTest, AValidCachedThumbnailIsTaken)
{
    std::ofstream(At("paper.pdf")) << "%PDF-1.4\n";
    Cache(kNormalThumbnails, "paper.pdf", Halves(128, 128, kMagenta, kCyan));
    Save("photo.png", Halves(64, 64, kBlue, kYellow), "png");
    Cache(kLargeThumbnails, "photo.png", Halves(256, 128, kMagenta, kCyan));
    ExpectIcons({
        {"paper.pdf", CentredHalves(32, 32, kMagenta, kCyan)},
        {"photo.png", CentredHalves(32, 16, kMagenta, kCyan)},
    });
}

TEST_F(ThumbnailTest, StaleThumbnailsAndFailuresAreFollowedAsThumbnailersDo)
{
    // Changed after its thumbnail was made: made again from the image.
    Save("edited.png", Halves(64, 64, kBlue, kYellow), "png");
    Cache(kNormalThumbnails, "edited.png", Halves(128, 128, kMagenta, kCyan));
    Save("edited.png", Halves(64, 64, kRed, kWhite), "png");
    Touch("edited.png");
    // No image: its stale thumbnail leaves the icon.
    std::ofstream(At("paper.pdf")) << "%PDF-1.4\n";
    Cache(kNormalThumbnails, "paper.pdf", Halves(128, 128, kMagenta, kCyan));
    Touch("paper.pdf");
    // Thumbnailing failed: the icon, until the file changes.
    Save("failed.png", Halves(64, 64, kBlue, kYellow), "png");
    Cache(kFailedThumbnails, "failed.png", Halves(1, 1, kBlack, kBlack));
    Save("retried.png", Halves(64, 64, kBlue, kYellow), "png");
    Cache(kFailedThumbnails, "retried.png", Halves(1, 1, kBlack, kBlack));
    Touch("retried.png");
    ExpectIcons({
        {"edited.png", CentredHalves(32, 32, kRed, kWhite)},
        {"paper.pdf", kGenericIcon},
        {"failed.png", kGenericIcon},
        {"retried.png", CentredHalves(32, 32, kBlue, kYellow)},
    });
}

TEST_F(ThumbnailTest, BrokenImagesKeepTheIcon)
{
    // Cut in the middle of their pixels, which their loaders would fill in.
    Save("whole.png", Photo(64, 64, 3), "png");
    Save("whole.jpg", Photo(64, 64, 3), "jpeg");
    for (const char* name : {"whole.png", "whole.jpg"}) {
        EXPECT_NE(IconOf(name), kGenericIcon) << name;
        const std::string bytes = Read(At(name));
        std::ofstream(At(std::string("cut-") + name)) << bytes.substr(0, bytes.size() / 2);
    }
    std::ofstream(At("garbage.png")) << "\x89PNG\r\n\x1a\n" << std::string(300, '\x5a');
    std::ofstream(At("empty-header.png")) << "\x89PNG\r\n\x1a\n";
    ExpectIcons({
        {"cut-whole.png", kGenericIcon},
        {"cut-whole.jpg", kGenericIcon},
        {"garbage.png", kGenericIcon},
        {"empty-header.png", kGenericIcon},
    });
}

TEST_F(ThumbnailTest, OversizedImagesKeepTheIconUndecoded)
{
    // 400 megapixels in a file of some 200 KB: refused from its header.
    ASSERT_TRUE(WriteBlackPng(At("huge.png"), 20000, 20000));
    ASSERT_LT(std::filesystem::file_size(At("huge.png")), 1u << 20);
    std::filesystem::copy_file(At("huge.png"), At("huge-png-named.jpg"));
    // A picture followed by nothing (a hole), at the file size limit and a byte above it.
    for (const char* name : {"limit.jpg", "above.jpg"})
        Save(name, Halves(64, 64, kWhite, kBlack), "jpeg");
    std::filesystem::resize_file(At("limit.jpg"), 50'000'000);
    std::filesystem::resize_file(At("above.jpg"), 50'000'001);
    // Nor is a valid thumbnail drawn for an image above the limit, or one above it itself.
    Cache(kNormalThumbnails, "above.jpg", Halves(128, 128, kMagenta, kCyan));
    std::ofstream(At("paper.pdf")) << "%PDF-1.4\n";
    std::filesystem::resize_file(Cache(kNormalThumbnails, "paper.pdf", Halves(128, 128, kMagenta, kCyan)),
                                 50'000'001);
    ExpectIcons({
        {"huge.png", kGenericIcon},
        {"huge-png-named.jpg", kGenericIcon},
        {"limit.jpg", CentredHalves(32, 32, kWhite, kBlack)},
        {"above.jpg", kGenericIcon},
        {"paper.pdf", kGenericIcon},
    });
}

// PCManFM keeps the icon for an image of more than 2048 x 1024 pixels, whatever its sides
// (PCManFM 1.3.2, each picture in a folder of its own, no cached thumbnail); the other
// file managers draw each one's thumbnail.
TEST_F(ThumbnailTest, PcmanfmKeepsTheIconForImagesOverItsPixelLimit)
{
    const struct {
        int width, height;
        bool icon;  // what PCManFM showed
    } cases[] = {
        {2048, 1024, false}, {1024, 2048, false}, {1448, 1448, false}, {3000, 600, false},
        {2049, 1024, true},  {2048, 1025, true},  {2047, 1025, true},  {1024, 2049, true},
        {1500, 1500, true},  {4000, 3000, true},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        ASSERT_TRUE(WriteBlackPng(At(name), c.width, c.height)) << name;
        UseFileManager(FileManager::kPcmanfm);
        EXPECT_EQ(IconOf(name) == kGenericIcon, c.icon) << name;
        UseFileManager(FileManager::kThunar);
        EXPECT_NE(IconOf(name), kGenericIcon) << name;
    }
}

// Drawn at the size needed, so the size it claims costs nothing; but its bytes are bounded,
// and so is its drawing time: a bomb keeps the icon, as an image over the bounds does.
TEST_F(ThumbnailTest, AVectorImageIsDrawnAtTheThumbnailSizeWhateverItClaims)
{
    const auto halves = [](const char* width, const char* height, const std::string& padding) {
        return std::string("<svg xmlns='http://www.w3.org/2000/svg' width='") + width +
               "' height='" + height + "' viewBox='0 0 2 2' preserveAspectRatio='none'>" +
               "<rect width='1' height='2' fill='#0000ff'/>"
               "<rect x='1' width='1' height='2' fill='#ffff00'/>" + padding + "</svg>\n";
    };
    std::ofstream(At("huge.svg")) << halves("20000", "20000", "");      // 400 megapixels
    std::ofstream(At("wide.svg")) << halves("40000", "20000", "");      // 800 megapixels
    std::ofstream(At("plain.svg")) << halves("64", "64", "");
    std::ofstream(At("heavy.svg")) << halves("64", "64", "<!--" + std::string(1'000'000, 'x') + "-->");
    std::ofstream(At("bomb.svg")) << SvgBomb();
    ExpectIcons({
        {"huge.svg", CentredHalves(32, 32, kBlue, kYellow)},
        {"wide.svg", CentredHalves(32, 16, kBlue, kYellow)},
        {"plain.svg", CentredHalves(32, 32, kBlue, kYellow)},
        {"heavy.svg", kGenericIcon},  // over a million bytes: not read
        {"bomb.svg", kGenericIcon},   // over its time
    });
}

TEST_F(ThumbnailTest, OnlyRegularFilesHaveThumbnails)
{
    Save("photo.png", Halves(64, 64, kBlue, kYellow), "png");
    mkdir(At("folder").c_str(), 0755);
    EXPECT_EQ(0, symlink("photo.png", At("link.png").c_str()));
    mkfifo(At("fifo.png").c_str(), 0644);
    // Each has a valid thumbnail in the cache, which the file manager does not draw.
    for (const char* name : {"folder", "link.png", "fifo.png"})
        Cache(kNormalThumbnails, name, Halves(128, 128, kMagenta, kCyan));
    ExpectIcons({
        {"folder", kFolderIcon},
        {"link.png", CentredHalves(32, 32, kBlue, kYellow)},  // its target's thumbnail
        {"fifo.png", kGenericIcon},
    });
}

TEST_F(ThumbnailTest, AFifoSwappedInAfterTheImageWasTypedFailsTheThumbnail)
{
    // GIO typed the file a PNG while it was one; a FIFO is in its place when it is read.
    // The image type's icon, which a broken PNG shows, is not what the file manager shows.
    Save("photo.png", Halves(64, 64, kBlue, kYellow), "png");
    struct stat typed;
    ASSERT_EQ(stat(At("photo.png").c_str(), &typed), 0);
    const GObjectPtr<GFileInfo> info(g_file_info_new());
    g_file_info_set_content_type(info.get(), "image/png");
    ASSERT_EQ(unlink(At("photo.png").c_str()), 0);
    ASSERT_EQ(mkfifo(At("photo.png").c_str(), 0644), 0);
    for (const bool normal_only : {false, true}) {
        GObjectPtr<GdkPixbuf> thumbnail;
        status_t made = B_OK;
        EXPECT_TRUE(EndsWithin(10, At("photo.png"), [&] {
            made = normal_only
                       ? NormalOnlyThumbnail(Files(), At("photo.png"), typed, info.get(), &thumbnail)
                       : EntryThumbnail(Files(), At("photo.png"), typed, info.get(), &thumbnail);
        }));
        EXPECT_EQ(made, B_BAD_TYPE);
        EXPECT_FALSE(thumbnail);
    }
}

TEST_F(ThumbnailTest, NautilusPreferenceNeverGivesIcons)
{
    Save("photo.png", Halves(64, 64, kBlue, kYellow), "png");
    std::ofstream(At("paper.pdf")) << "%PDF-1.4\n";
    Cache(kNormalThumbnails, "paper.pdf", Halves(128, 128, kMagenta, kCyan));
    const struct {
        const char* preference;
        std::vector<Case> cases;
    } settings[] = {
        {"never", {{"photo.png", kGenericIcon}, {"paper.pdf", kGenericIcon}}},
        {"always",
         {{"photo.png", CentredHalves(32, 32, kBlue, kYellow)},
          {"paper.pdf", CentredHalves(32, 32, kMagenta, kCyan)}}},
        {"local-only",
         {{"photo.png", CentredHalves(32, 32, kBlue, kYellow)},
          {"paper.pdf", CentredHalves(32, 32, kMagenta, kCyan)}}},
    };
    for (const auto& setting : settings) {
        SCOPED_TRACE(setting.preference);
        SetPreference(setting.preference);
        ExpectIcons(setting.cases);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const TempDir cache, schemas, data;
    std::ofstream(schemas / "org.gnome.nautilus.gschema.xml") << kNautilusSchema;
    const std::string compile = "glib-compile-schemas '" + schemas.Path() + "'";
    if (std::system(compile.c_str()) != 0)
        return 1;
    setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    setenv("GSETTINGS_SCHEMA_DIR", schemas.Path().c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    return RUN_ALL_TESTS();
}
