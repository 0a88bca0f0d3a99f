// Tests of the picture KDE's thumbnail plugin draws of a point file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include <QImage>

#include "PointPicture.h"
#include "support/PointFileSample.h"
#include "support/TempDir.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

QImage Draw(const std::string& path, int size)
{
    return DrawPointFile(QString::fromStdString(path), size);
}

// The picture, pixel for pixel, against the one drawn apart from the program's view code
// (tests/data/make_view_reference.py) that quessel-thumbnailer is held to.
TEST(PointPictureTest, IsTheReferencePicture)
{
    const TempDir dir;
    WriteFile(dir / "l.trelvix", SamplePointFile(LIcon()));
    const QImage picture = Draw(dir / "l.trelvix", 64);
    const QImage reference =
        QImage(QUESSEL_TEST_DATA "/l-icon-view-64.png").convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(reference.width(), 64);
    ASSERT_EQ(picture.format(), QImage::Format_RGBA8888);
    ASSERT_EQ(picture.size(), reference.size());
    int differing = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            differing += picture.pixel(x, y) != reference.pixel(x, y);
    EXPECT_EQ(differing, 0) << "pixels that differ from the reference";
}

// KIO may ask for any size; the picture keeps to the sides the view can draw.
TEST(PointPictureTest, SizeKeptToWhatTheViewDraws)
{
    const TempDir dir;
    WriteFile(dir / "l.trelvix", SamplePointFile(LIcon()));
    const struct {
        int asked, drawn;
    } cases[] = {{0, 1}, {-5, 1}, {256, 256}, {4096, 2048}};
    for (const auto& size : cases) {
        const QImage picture = Draw(dir / "l.trelvix", size.asked);
        EXPECT_EQ(picture.width(), size.drawn) << size.asked;
        EXPECT_EQ(picture.height(), size.drawn) << size.asked;
    }
}

// KIO then shows the file's icon instead: no picture for what is no point file.
TEST(PointPictureTest, NoPictureOfWhatIsNoPointFile)
{
    const TempDir dir;
    std::string cut = SamplePointFile(LIcon());
    cut.resize(cut.size() / 2);
    WriteFile(dir / "cut.trelvix", cut);
    WriteFile(dir / "text.trelvix", "; trelvix object\nnot points\n");
    WriteFile(dir / "large.trelvix", SamplePointFile(LIcon()) + std::string(70000, '\n'));
    // Named as a point file, a FIFO with no writer is refused at once, not waited on.
    ASSERT_EQ(mkfifo((dir / "fifo.trelvix").c_str(), 0644), 0);
    for (const std::string& path : {dir / "cut.trelvix", dir / "text.trelvix",
                                   dir / "large.trelvix", dir / "fifo.trelvix",
                                   dir / "missing.trelvix", dir.Path(), std::string()})
        EXPECT_TRUE(Draw(path, 64).isNull()) << path;
}

}  // namespace
