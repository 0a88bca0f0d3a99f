// Tests of SVG drawing out of the process: the pictures the helper draws, that no loader of
// the process draws an SVG itself, and every way a helper can fail to answer, each a status
// and never a picture.
#include "platform/linux/icon/SvgDrawing.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/linux/icon/SvgDrawingProtocol.h"
#include "support/Files.h"
#include "support/SvgBomb.h"
#include "support/TempDir.h"

namespace {

constexpr char kBlueRgba[] = "\x00\x00\xff\xff", kYellowRgba[] = "\xff\xff\x00\xff";

// An SVG whose left half is blue and right half yellow, whatever size it claims.
std::string Halves(const char* width, const char* height)
{
    return std::string("<svg xmlns='http://www.w3.org/2000/svg' width='") + width + "' height='" +
           height + "' viewBox='0 0 2 1' preserveAspectRatio='none'>"
           "<rect width='1' height='1' fill='#0000ff'/><rect x='1' width='1' height='1' fill='#ffff00'/></svg>\n";
}

// The RGBA rows of a picture of blue and yellow halves, written out pixel by pixel.
std::string HalvesRgba(int width, int height)
{
    std::string rows;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows.append(x < width / 2 ? kBlueRgba : kYellowRgba, 4);
    return rows;
}

std::string RowsOf(GdkPixbuf* picture)
{
    std::string rows;
    const int width = gdk_pixbuf_get_width(picture), channels = gdk_pixbuf_get_n_channels(picture);
    for (int y = 0; y < gdk_pixbuf_get_height(picture); ++y)
        rows.append(reinterpret_cast<const char*>(gdk_pixbuf_read_pixels(picture)) +
                        std::size_t(y) * std::size_t(gdk_pixbuf_get_rowstride(picture)),
                    std::size_t(width * channels));
    return rows;
}

TEST(SvgDrawingTest, ThePictureIsFittedAsAnIconOrAThumbnailIs)
{
    const struct {
        const char* width;
        const char* height;
        SvgFit fit;
        int drawn_width, drawn_height;
    } cases[] = {
        {"16", "8", SvgFit::kIcon, 32, 16},  // enlarged, as GTK draws icons at a forced size
        {"40000", "20000", SvgFit::kIcon, 32, 16},
        {"16", "8", SvgFit::kThumbnail, 16, 8},  // a thumbnail is never enlarged
        {"40000", "20000", SvgFit::kThumbnail, 128, 64},
    };
    for (const auto& c : cases) {
        GObjectPtr<GdkPixbuf> picture;
        status_t drawn = B_ERROR;
        ASSERT_EQ(DrawSvg(Halves(c.width, c.height), c.fit, "svg", &picture, &drawn), B_OK);
        ASSERT_EQ(drawn, B_OK) << c.width;
        ASSERT_TRUE(picture);
        EXPECT_EQ(gdk_pixbuf_get_width(picture.get()), c.drawn_width) << c.width;
        EXPECT_EQ(gdk_pixbuf_get_height(picture.get()), c.drawn_height) << c.width;
        EXPECT_EQ(RowsOf(picture.get()), HalvesRgba(c.drawn_width, c.drawn_height)) << c.width;
    }
}

TEST(SvgDrawingTest, BytesThatAreNoImageAreTheLoadersStatus)
{
    GObjectPtr<GdkPixbuf> picture;
    status_t drawn = B_OK;
    ASSERT_EQ(DrawSvg("<svg xmlns='http://www.w3.org/2000/svg'><rect width=", SvgFit::kIcon, nullptr,
                      &picture, &drawn), B_OK);
    EXPECT_EQ(drawn, B_IO_ERROR);
    EXPECT_FALSE(picture);
}

TEST(SvgDrawingTest, NoLoaderOfTheProcessDrawsAVectorImage)
{
    KeepVectorFormatsOut();
    EXPECT_TRUE(IsVectorFormat("svg"));
    EXPECT_FALSE(IsVectorFormat("png"));
    const std::string svg = Halves("16", "8");
    const GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(svg.data()), svg.size(), nullptr);
    gdk_pixbuf_loader_close(loader.get(), nullptr);
    EXPECT_EQ(gdk_pixbuf_loader_get_pixbuf(loader.get()), nullptr);
}

// The address space limit, in bytes, of a drawing helper this process runs, once it has
// set one; 0 where none was seen within `tries` looks.
unsigned long long HelpersAddressSpaceLimit(int tries)
{
    for (int tried = 0; tried < tries; ++tried, usleep(1000)) {
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
            std::ifstream children(task.path() / "children");
            for (pid_t child; children >> child;) {
                const std::string proc = "/proc/" + std::to_string(child);
                if (!Read(proc + "/comm").starts_with("quessel-draw"))
                    continue;
                std::istringstream limits(Read(proc + "/limits"));
                for (std::string line; std::getline(limits, line);) {
                    unsigned long long soft = 0;
                    if (line.starts_with("Max address space") &&
                        std::sscanf(line.c_str() + 17, "%llu", &soft) == 1)
                        return soft;
                }
            }
        }
    }
    return 0;
}

// The helper bounds its address space while it draws: to the drawing's bound, and in a
// build whose sanitizer reserves terabytes of shadow memory, to that bound on top of the
// shadow, so that the sanitized helper still draws (the tests above) within a bound.
TEST(SvgDrawingTest, TheHelperDrawsWithinAnAddressSpaceBound)
{
    unsigned long long limit = 0;
    std::thread look([&limit] { limit = HelpersAddressSpaceLimit(1500); });
    GObjectPtr<GdkPixbuf> picture;
    status_t drawn = B_OK;
    EXPECT_EQ(DrawSvg(SvgBomb(), SvgFit::kIcon, nullptr, &picture, &drawn), B_OK);
    look.join();
    EXPECT_EQ(drawn, StatusFromErrno(ETIMEDOUT));
    if (kDrawnWithShadowMemory) {
        EXPECT_GT(limit, 1ULL << 40) << "over the shadow";
    } else {
        EXPECT_EQ(limit, 1ULL << 30);
    }
}

// Standard error (descriptor 2) goes to a file while this lives.
class CapturedStderr {
public:
    CapturedStderr() : saved_(dup(STDERR_FILENO))
    {
        const int file = open((dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        dup2(file, STDERR_FILENO);
        close(file);
    }
    ~CapturedStderr()
    {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    std::string Text() const { return Read(dir_ / "stderr"); }

private:
    TempDir dir_;
    int saved_;
};

TEST(SvgDrawingTest, AHelperThatDoesNotAnswerIsAStatusNeverAPicture)
{
    const TempDir dir;
    const struct {
        const char* what;
        const char* script;  // null: no helper there
        status_t ran, drawn;
    } cases[] = {
        {"missing", nullptr, B_ENTRY_NOT_FOUND, B_ERROR},
        // Only the wall time, once passed, stands for an image drawn too long.
        {"waits without working", "exec sleep 60", B_OK, StatusFromErrno(ETIMEDOUT)},
        // Any other end is the helper's failure, whatever the image would give.
        {"killed from outside", "kill -KILL $$", B_ERROR, B_ERROR},
        {"ended by a processor time signal it did not earn", "kill -XCPU $$", B_ERROR, B_ERROR},
        {"crashes", "kill -SEGV $$", B_ERROR, B_ERROR},
        {"fails", "exit 1", B_ERROR, B_ERROR},
        {"answers a failure but exits with another status",
         "printf '\\363\\377\\377\\377\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0'; exit 3",
         B_ERROR, B_ERROR},
        {"answers noise", "echo noise >&2; echo noise", B_ERROR, B_ERROR},
        {"answers a failure", "printf '\\363\\377\\377\\377\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0'",
         B_OK, B_PERMISSION_DENIED},
        {"answers a failure with more after it",
         "printf '\\373\\377\\377\\377\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0more'",
         B_ERROR, B_ERROR},
        {"draws larger than asked",
         "printf '\\0\\0\\0\\0\\041\\0\\0\\0\\041\\0\\0\\0\\004\\0\\0\\0'; head -c 4356 /dev/zero",
         B_ERROR, B_ERROR},
        {"draws taller than asked",
         "printf '\\0\\0\\0\\0\\001\\0\\0\\0\\041\\0\\0\\0\\004\\0\\0\\0'; head -c 132 /dev/zero",
         B_ERROR, B_ERROR},
        {"answers short", "printf '\\0\\0\\0\\0\\040\\0\\0\\0\\040\\0\\0\\0\\004\\0\\0\\0'; head -c 4095 /dev/zero",
         B_ERROR, B_ERROR},
    };
    const CapturedStderr stderr_text;
    for (const auto& c : cases) {
        const std::string helper = dir / "helper";
        std::filesystem::remove(helper);
        if (c.script != nullptr) {
            std::ofstream(helper) << "#!/bin/sh\n" << c.script << "\n";
            chmod(helper.c_str(), 0755);
        }
        UseSvgHelper(helper);
        GObjectPtr<GdkPixbuf> picture;
        status_t drawn = B_OK;
        EXPECT_EQ(DrawSvg(Halves("16", "16"), SvgFit::kIcon, nullptr, &picture, &drawn), c.ran) << c.what;
        EXPECT_EQ(drawn, c.drawn) << c.what;
        EXPECT_FALSE(picture) << c.what;
    }
    UseSvgHelper({});
    EXPECT_EQ(stderr_text.Text(), "");
}

}  // namespace
